// SPDX-License-Identifier: MIT
#include "machine/keys.h"

// Turns function key numbers into keystrokes and feeds keys to the machine, with Ctrl-Break on a
// path apart.
std::optional<KeyStroke> FunctionKey(int number) {
    if (number >= 1 && number <= 10) return ExtendedKey(static_cast<std::uint8_t>(ScanF1 + number - 1));
    // F11 does not follow on from F10: 59 + 10 would give 69, not 133.
    if (number == 11) return ExtendedKey(ScanF11);
    if (number == 12) return ExtendedKey(ScanF12);
    return std::nullopt;
}

bool DeliverKey(Machine& machine, KeyStroke key) {
    if (key == CtrlBreakKey) {
        machine.DeliverCtrlBreak();
        return true;
    }
    return machine.Keys.Push(key);
}
