// SPDX-License-Identifier: MIT
#include "hosts/common/controller_keys.h"

#include "hosts/common/key_names.h"

// Turns controller input into the game's keys: buttons map through a fixed switch, and the stick's
// position becomes a side that depends on the side before, which the caller keeps.
KeyStroke ControllerKey(ControllerButton button) {
    switch (button) {
        case ControllerButton::A:
        case ControllerButton::Start: return EnterKey;
        case ControllerButton::B:
        case ControllerButton::Back: return EscKey;
        case ControllerButton::X: return *PrintableKey('y');
        case ControllerButton::Y: return *PrintableKey('n');
        case ControllerButton::DpadLeft: return LeftKey;
        case ControllerButton::DpadRight: return RightKey;
    }
    return EscKey;
}

StickSide StickSideAfter(StickSide before, int x) {
    if (x <= -StickPushed) return StickSide::Left;
    if (x >= StickPushed) return StickSide::Right;
    if (x > -StickDeadZone && x < StickDeadZone) return StickSide::Centre;
    // Between the thresholds the old side stands: x = -10000 stays Left after Left, but Centre
    // after Centre.
    return before;
}
