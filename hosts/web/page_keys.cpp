// SPDX-License-Identifier: MIT
#include "hosts/web/page_keys.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "hosts/common/key_names.h"

namespace {

PageKeyResult GameKey(KeyStroke stroke) { return PageKeyResult{stroke, false, true}; }
// A key for the game that the browser keeps for itself as well.
PageKeyResult SharedKey(KeyStroke stroke) { return PageKeyResult{stroke, false, false}; }

// The navigation keys by what they do: the page names the keypad's keys
// with Num Lock off the same way ("ArrowUp" for the 8), and with Num Lock
// on they type digits.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 10> NavigationKeys = {{
    {"ArrowUp", ScanUp},
    {"ArrowDown", ScanDown},
    {"ArrowLeft", ScanLeft},
    {"ArrowRight", ScanRight},
    {"Home", ScanHome},
    {"End", ScanEnd},
    {"PageUp", ScanPgUp},
    {"PageDown", ScanPgDn},
    {"Insert", ScanIns},
    {"Delete", ScanDel},
}};

std::optional<KeyStroke> FunctionKeyNamed(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F' || key[1] == '0') return std::nullopt;
    int number = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return FunctionKey(number);
}

// Ctrl+letter: the letter as the layout names it, or, on a layout without
// Latin letters, the letter at the key's place on a US keyboard.
std::optional<KeyStroke> CtrlLetterOf(const PageKeyEvent& event) {
    if (event.Key.size() == 1) {
        if (const auto control = CtrlLetterKey(event.Key[0])) return control;
    }
    if (event.Code.size() == 4 && event.Code.starts_with("Key")) return CtrlLetterKey(event.Code[3]);
    return std::nullopt;
}

}  // namespace

PageKeyResult TranslatePageKey(const PageKeyEvent& event) {
    const std::string_view key = event.Key;
    if (key == "Enter") {
        if (event.Alt) return PageKeyResult{std::nullopt, !event.Repeat, true};
        return GameKey(EnterKey);
    }
    if (key == "Escape") return GameKey(EscKey);
    if (key == "Backspace") return GameKey(BackspaceKey);
    // Tab moves the page's focus (to the page's buttons); the game never
    // used it.
    if (key == "Tab") return {};
    // Ctrl+Pause is Ctrl+Break; the page names it "Cancel".
    if (key == "Cancel" || (event.Ctrl && event.Code == "Pause")) return GameKey(CtrlBreakKey);
    for (const auto& [name, scan] : NavigationKeys) {
        if (key == name) return GameKey(ExtendedKey(scan));
    }
    if (const auto function = FunctionKeyNamed(key)) return SharedKey(*function);
    // The system's own shortcuts stay the system's.
    if (event.Meta) return {};
    // Ctrl with AltGr types a character on some layouts (browsers on some
    // systems report AltGr as Ctrl+Alt); only a plain Ctrl makes control codes.
    const bool altGraph = event.AltGraph || (event.Ctrl && event.Alt);
    if (event.Ctrl && !altGraph) {
        // Ctrl+M is the page's sound switch (M alone steers).
        if (event.Code == "KeyM") return {};
        if (const auto control = CtrlLetterOf(event)) return SharedKey(*control);
        return {};
    }
    // Alt with a key is the browser's (its menus); the game never used it.
    if (event.Alt && !altGraph) return {};
    // The PC typed ASCII, and the font has nothing else to show: other
    // characters (several bytes of UTF-8) and named keys give nothing.
    if (key.size() == 1) {
        if (const auto printable = PrintableKey(key[0])) return GameKey(*printable);
    }
    return {};
}

bool PageKeyPauses(const PageKeyEvent& event) { return event.Key == "Pause" && !event.Ctrl; }

bool PageKeyOnlyModifies(const PageKeyEvent& event) {
    static constexpr std::string_view Modifiers[] = {"Shift",    "Control",  "Alt",        "AltGraph", "Meta",
                                                     "OS",       "CapsLock", "NumLock",    "ScrollLock", "Fn"};
    return std::find(std::begin(Modifiers), std::end(Modifiers), event.Key) != std::end(Modifiers);
}
