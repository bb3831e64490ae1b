// SPDX-License-Identifier: MIT
#pragma once
// The keys as key scripts and hosts name them: a printable character as it
// is typed on a US layout, Ctrl with a letter, and the names a script uses
// (see hosts/common/key_script.h). The codes themselves are the BIOS's, in
// machine/keys.h.

#include <optional>
#include <string>
#include <string_view>

#include "machine/keys.h"

// A printable character 32..126 as typed, with the scan code of its key on
// a US layout.
std::optional<KeyStroke> PrintableKey(char c);
// Ctrl with a letter a..z (either case): codes 1..26.
std::optional<KeyStroke> CtrlLetterKey(char letter);

// A key by its script name: a single printable character as typed ("y",
// "N", ":"), or one of esc enter space comma tab backspace left right up
// down home end pgup pgdn ins del f1..f12 ctrl-a..ctrl-z ctrl-break
// (names in any case). nullopt for anything else.
std::optional<KeyStroke> KeyByName(std::string_view name);
// The name that KeyByName reads as `key`: the character itself for a
// printable key, "space" and "comma" for those two, otherwise the key's
// name in lower case. nullopt for a stroke that no key makes.
std::optional<std::string> KeyName(KeyStroke key);
