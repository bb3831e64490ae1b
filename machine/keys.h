// SPDX-License-Identifier: MIT
#pragma once
// The keys of the PC keyboard as the BIOS puts them in its buffer. Every
// host feeds keys through this table, so a key means the same codes whether
// typed or scripted; the names scripts give them are in
// hosts/common/key_names.h.

#include <cstdint>
#include <optional>

#include "machine/machine.h"

// Character codes of the keys that have one.
constexpr std::uint8_t EscCode = 27;
constexpr std::uint8_t EnterCode = 13;
constexpr std::uint8_t BackspaceCode = 8;
constexpr std::uint8_t TabCode = 9;
// Ctrl-Break reads as this code once break checking is off.
constexpr std::uint8_t CtrlBreakCode = 3;

// Scan codes of the extended keys, which come with character code 0.
enum ScanCode : std::uint8_t {
    ScanHome = 71,
    ScanUp = 72,
    ScanPgUp = 73,
    ScanLeft = 75,
    ScanRight = 77,
    ScanEnd = 79,
    ScanDown = 80,
    ScanPgDn = 81,
    ScanIns = 82,
    ScanDel = 83,
    ScanF1 = 59,   // F1..F10 are 59..68
    ScanF11 = 133,
    ScanF12 = 134,
};

constexpr KeyStroke ExtendedKey(std::uint8_t scan) { return KeyStroke{0, scan}; }

constexpr KeyStroke EscKey{EscCode, 1};
constexpr KeyStroke EnterKey{EnterCode, 28};
constexpr KeyStroke BackspaceKey{BackspaceCode, 14};
constexpr KeyStroke TabKey{TabCode, 15};
constexpr KeyStroke SpaceKey{' ', 57};
constexpr KeyStroke LeftKey = ExtendedKey(ScanLeft);
constexpr KeyStroke RightKey = ExtendedKey(ScanRight);
constexpr KeyStroke UpKey = ExtendedKey(ScanUp);
constexpr KeyStroke DownKey = ExtendedKey(ScanDown);
// Ctrl-Break leaves code 3 with no scan code; Ctrl-C is 3 with the C key's
// scan code. DeliverKey tells them apart by that.
constexpr KeyStroke CtrlBreakKey{CtrlBreakCode, 0};

// F1..F12; nullopt outside 1..12.
std::optional<KeyStroke> FunctionKey(int number);
// Puts a key into the machine as the keyboard would: Ctrl-Break through the
// break path, everything else into the buffer. False when it was dropped
// because the buffer was full.
bool DeliverKey(Machine& machine, KeyStroke key);
