/*
 * Keeps the program's single machine and its operations: a ring of keys, the text cells, and a
 * speaker whose changes are passed to the attached host. A host must be attached before TheHost is
 * called, or the program aborts.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"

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

void Machine::SetSpeaker(SpeakerState tone) {
    // Setting the same tone again is not reported, so it adds no entry to a host's log.
    if (tone == Speaker) return;
    Speaker = tone;
    if (AttachedHost != nullptr) AttachedHost->ToneChanged(Speaker);
}

void Machine::ClearText(std::uint8_t attribute) { Text.fill(TextCell{' ', attribute}); }

void Machine::ScrollTextUp(std::uint8_t attribute) {
    std::copy(Text.begin() + TextColumns, Text.end(), Text.begin());
    std::fill(Text.end() - TextColumns, Text.end(), TextCell{' ', attribute});
}

bool Machine::PressKey(KeyStroke key) { return Keys.Push(key); }

void Machine::PressCtrlBreak() {
    BreakPressed = true;
    Keys.Push(KeyStroke{3, 0});
}

Machine& TheMachine() {
    // Built on first call, so initializers in other files can already take a reference to it.
    static Machine machine;
    return machine;
}

Host& TheHost() {
    Host* host = TheMachine().AttachedHost;
    if (host == nullptr) {
        std::fputs("zubzab: no host is attached to the machine\n", stderr);
        std::abort();
    }
    return *host;
}
