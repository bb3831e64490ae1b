// SPDX-License-Identifier: MIT
#include "hosts/common/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

// Scan codes of the printable characters 32..126 on a US keyboard, shifted
// characters on the key that carries them.
constexpr std::array<std::uint8_t, 95> PrintableScans = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  //  !"#$%&'()*+,-./
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,                          // 0..9
    39, 39, 51, 13, 52, 53, 3,                                       // :;<=>?@
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,              // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,              // N..Z
    26, 43, 27, 7,  12, 41,                                          // [\]^_`
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,              // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,              // n..z
    26, 43, 27, 41,                                                  // {|}~
};

// KeyName searches this table before it tries printable characters. That is how space and comma,
// which separate items in a key script, come out as names that can be read back.
constexpr std::array<std::pair<std::string_view, KeyStroke>, 17> NamedKeys = {{
    {"esc", EscKey},
    {"enter", EnterKey},
    {"space", SpaceKey},
    {"comma", KeyStroke{',', 51}},
    {"tab", TabKey},
    {"backspace", BackspaceKey},
    {"left", LeftKey},
    {"right", RightKey},
    {"up", UpKey},
    {"down", DownKey},
    {"home", ExtendedKey(ScanHome)},
    {"end", ExtendedKey(ScanEnd)},
    {"pgup", ExtendedKey(ScanPgUp)},
    {"pgdn", ExtendedKey(ScanPgDn)},
    {"ins", ExtendedKey(ScanIns)},
    {"del", ExtendedKey(ScanDel)},
    {"ctrl-break", CtrlBreakKey},
}};

std::string Lowered(std::string_view text) {
    std::string lower(text);
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::optional<KeyStroke> PrintableKey(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) return std::nullopt;
    // The table starts at character 32: 'A' is 65, so entry 33 gives scan code 30.
    return KeyStroke{code, PrintableScans[code - 32]};
}

std::optional<KeyStroke> CtrlLetterKey(char letter) {
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower < 'a' || lower > 'z') return std::nullopt;
    // For 'C', 'c' - 'a' + 1 is 3, with scan code 46 from the plain letter. The dereference cannot
    // fail, since a..z lies within the printable range.
    return KeyStroke{static_cast<std::uint8_t>(lower - 'a' + 1), PrintableKey(lower)->Scan};
}

std::optional<KeyStroke> KeyByName(std::string_view name) {
    // Single characters are handled before lowering, so "N" and "n" stay different strokes.
    if (name.size() == 1) return PrintableKey(name[0]);
    const std::string lower = Lowered(name);
    for (const auto& [keyName, stroke] : NamedKeys) {
        if (lower == keyName) return stroke;
    }
    // Five characters of prefix and one letter; "ctrl-break" is longer and has already been found
    // in the table.
    if (lower.size() == 6 && lower.starts_with("ctrl-")) return CtrlLetterKey(lower[5]);
    // At most two digits reach std::stoi, so it cannot throw. "f0" and "f01" are turned away by
    // the leading zero, while numbers above 12 are passed on to FunctionKey.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' &&
        std::all_of(lower.begin() + 1, lower.end(), [](unsigned char c) { return std::isdigit(c); }) &&
        lower[1] != '0') {
        return FunctionKey(std::stoi(lower.substr(1)));
    }
    return std::nullopt;
}

std::optional<std::string> KeyName(KeyStroke key) {
    for (const auto& [keyName, stroke] : NamedKeys) {
        if (stroke == key) return std::string(keyName);
    }
    const char c = static_cast<char>(key.Char);
    // The scan code must match as well as the character, so a digit carrying another key's scan
    // code gets no name here. A code outside 32..126 gives nullopt, which equals no key.
    if (PrintableKey(c) == key) return std::string(1, c);
    if (key.Char == 0) {
        for (int number = 1; number <= 12; ++number) {
            if (FunctionKey(number) == key) return "f" + std::to_string(number);
        }
    }
    // Reverses CtrlLetterKey: code 3 gives 'c', and the name is used only if the scan code is that
    // letter's too.
    if (key.Char >= 1 && key.Char <= 26) {
        const char letter = static_cast<char>('a' + key.Char - 1);
        if (CtrlLetterKey(letter) == key) return std::string("ctrl-") + letter;
    }
    return std::nullopt;
}
