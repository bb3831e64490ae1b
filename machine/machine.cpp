// SPDX-License-Identifier: MIT
#include "machine/machine.h"

#include <algorithm>

// Queues keys in a ring and blanks or scrolls the text cells; head_ is the next key to read, tail_
// the next free slot, and a push that would make them meet is refused.
bool KeyBuffer::Push(KeyStroke key) {
    const int next = (tail_ + 1) % Slots;
    if (next == head_) return false;
    slots_[static_cast<std::size_t>(tail_)] = key;
    tail_ = next;
    return true;
}

KeyStroke KeyBuffer::Pop() {
    const KeyStroke key = slots_[static_cast<std::size_t>(head_)];
    head_ = (head_ + 1) % Slots;
    return key;
}

void Machine::ClearText(std::uint8_t attribute) { Text.fill(TextCell{' ', attribute}); }

void Machine::ScrollTextUp(std::uint8_t attribute) {
    std::copy(Text.begin() + TextColumns, Text.end(), Text.begin());
    std::fill(Text.end() - TextColumns, Text.end(), TextCell{' ', attribute});
}

void Machine::DeliverCtrlBreak() {
    BreakPressed = true;
    // With 15 keys waiting this code is dropped, yet BreakPressed stays set.
    Keys.Push(KeyStroke{3, 0});
}
