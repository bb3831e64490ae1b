// SPDX-License-Identifier: MIT
// The page's keyboard as the game sees it: KeyboardEvent code and key in,
// BIOS key codes out, and what the page must not do with the key itself.

#include <gtest/gtest.h>

#include <string>

#include "hosts/web/page_keys.h"

namespace {

// Feeds made-up browser key events to the page's key functions and checks the answers against two
// tables. The first test compares a whole result at once: the stroke for the game, the full screen
// switch, and whether the page keeps the key from the browser. Small helpers build the usual
// expected results, and a describing function turns a result into text for a failure message. The
// second test puts its own events to two yes-or-no questions about pausing, which a translated
// result cannot answer, as the Pause key and Shift both translate to nothing.
struct Case {
    std::string Name;
    PageKeyEvent Event;
    // Written out in full, the members come as stroke, full screen switch, kept from the page:
    // Alt+Enter is {std::nullopt, true, true}.
    PageKeyResult Expected;
};

// For a key the browser must not act on. The character comes first and both arguments have one
// type, so a swap still compiles: Game(75, 37) is a capital K, character 75, while Game(0, 75) is
// the Left arrow, scan code 75.
PageKeyResult Game(std::uint8_t character, std::uint8_t scan) { return {KeyStroke{character, scan}, false, true}; }
// A key for the game that the browser may act on as well.
PageKeyResult Shared(std::uint8_t character, std::uint8_t scan) { return {KeyStroke{character, scan}, false, false}; }
// The default result. Results are compared whole, so a row that expects this also fails when a
// stroke comes with it or a flag differs.
const PageKeyResult Nothing{};

// The numbers go through std::to_string so that control characters stay readable. Game(13, 28)
// gives "[13,28] kept from the page", Shared(3, 46) gives "[3,46]", and a held Alt+Enter "no key
// kept from the page".
std::string Describe(const PageKeyResult& result) {
    std::string text = result.Stroke ? "[" + std::to_string(result.Stroke->Char) + "," +
                                           std::to_string(result.Stroke->Scan) + "]"
                                     : "no key";
    // Each flag adds words only when it is set, so two results that differ in one flag read
    // differently in the message.
    if (result.ToggleFullScreen) text += " full screen";
    if (result.KeepFromPage) text += " kept from the page";
    return text;
}

TEST(PageKeys, DeliverWhatTheBiosWould) {
    // Members left out of an event keep their defaults, so a row with only Code and Key is a plain
    // first press. Plain typing goes by Key: KeyZ with "y" gives 'y' and 21, and Numpad4 gives '4'
    // or Left as Num Lock has it. With Ctrl a letter goes by Code, so a Cyrillic layout still
    // gives Ctrl+C, 3 with scan code 46. Ctrl and Alt together count as AltGr when they type a
    // character such as '@'.
    const Case cases[] = {
        // Printable characters as the layout types them.
        {"a", {.Code = "KeyA", .Key = "a"}, Game('a', 30)},
        {"Shift+a", {.Code = "KeyA", .Key = "A"}, Game('A', 30)},
        {"K turns the paddle left", {.Code = "KeyK", .Key = "K"}, Game(75, 37)},
        {"M turns it right", {.Code = "KeyM", .Key = "M"}, Game(77, 50)},
        {"space does not scroll", {.Code = "Space", .Key = " "}, Game(' ', 57)},
        {"y on a German layout", {.Code = "KeyZ", .Key = "y"}, Game('y', 21)},
        {"keypad with Num Lock on", {.Code = "Numpad8", .Key = "8"}, Game('8', 9)},
        {"AltGr+Q on a German layout", {.Code = "KeyQ", .Key = "@", .AltGraph = true}, Game('@', 3)},
        {"AltGr reported as Ctrl+Alt", {.Code = "KeyQ", .Key = "@", .Ctrl = true, .Alt = true}, Game('@', 3)},
        // Keys with a code of their own.
        {"Enter", {.Code = "Enter", .Key = "Enter"}, Game(13, 28)},
        {"keypad Enter", {.Code = "NumpadEnter", .Key = "Enter"}, Game(13, 28)},
        {"Esc", {.Code = "Escape", .Key = "Escape"}, Game(27, 1)},
        {"Backspace", {.Code = "Backspace", .Key = "Backspace"}, Game(8, 14)},
        {"Ctrl+Break", {.Code = "Pause", .Key = "Cancel", .Ctrl = true}, Game(3, 0)},
        {"Ctrl+Pause named Pause", {.Code = "Pause", .Key = "Pause", .Ctrl = true}, Game(3, 0)},
        // Extended keys: 0, then the scan code.
        {"Left", {.Code = "ArrowLeft", .Key = "ArrowLeft"}, Game(0, 75)},
        {"Right", {.Code = "ArrowRight", .Key = "ArrowRight"}, Game(0, 77)},
        {"Up", {.Code = "ArrowUp", .Key = "ArrowUp"}, Game(0, 72)},
        {"Down", {.Code = "ArrowDown", .Key = "ArrowDown"}, Game(0, 80)},
        {"held Left repeats", {.Code = "ArrowLeft", .Key = "ArrowLeft", .Repeat = true}, Game(0, 75)},
        {"Home", {.Code = "Home", .Key = "Home"}, Game(0, 71)},
        {"End", {.Code = "End", .Key = "End"}, Game(0, 79)},
        {"PgUp", {.Code = "PageUp", .Key = "PageUp"}, Game(0, 73)},
        {"PgDn", {.Code = "PageDown", .Key = "PageDown"}, Game(0, 81)},
        {"Ins", {.Code = "Insert", .Key = "Insert"}, Game(0, 82)},
        {"Del", {.Code = "Delete", .Key = "Delete"}, Game(0, 83)},
        {"keypad 4 with Num Lock off", {.Code = "Numpad4", .Key = "ArrowLeft"}, Game(0, 75)},
        // The game gets them; the browser keeps its own use of them.
        {"F1", {.Code = "F1", .Key = "F1"}, Shared(0, 59)},
        {"F10", {.Code = "F10", .Key = "F10"}, Shared(0, 68)},
        {"F11", {.Code = "F11", .Key = "F11"}, Shared(0, 133)},
        {"F12", {.Code = "F12", .Key = "F12"}, Shared(0, 134)},
        {"Ctrl+C", {.Code = "KeyC", .Key = "c", .Ctrl = true}, Shared(3, 46)},
        {"Ctrl+Shift+A", {.Code = "KeyA", .Key = "A", .Ctrl = true}, Shared(1, 30)},
        {"Ctrl+C on a Cyrillic layout", {.Code = "KeyC", .Key = "\xD1\x81", .Ctrl = true}, Shared(3, 46)},
        // Alt+Enter is the page's; held down it would flicker.
        {"Alt+Enter", {.Code = "Enter", .Key = "Enter", .Alt = true}, {std::nullopt, true, true}},
        {"held Alt+Enter", {.Code = "Enter", .Key = "Enter", .Alt = true, .Repeat = true}, {std::nullopt, false, true}},
        // Nothing for the game.
        {"Tab moves the page's focus", {.Code = "Tab", .Key = "Tab"}, Nothing},
        {"Pause is the page's pause", {.Code = "Pause", .Key = "Pause"}, Nothing},
        {"Ctrl+M is the page's sound switch", {.Code = "KeyM", .Key = "m", .Ctrl = true}, Nothing},
        {"Ctrl+Shift+M as well", {.Code = "KeyM", .Key = "M", .Ctrl = true}, Nothing},
        {"Shift alone", {.Code = "ShiftLeft", .Key = "Shift"}, Nothing},
        {"Ctrl alone", {.Code = "ControlLeft", .Key = "Control", .Ctrl = true}, Nothing},
        {"a dead key", {.Code = "BracketLeft", .Key = "Dead"}, Nothing},
        {"a character the PC could not type", {.Code = "Digit2", .Key = "\xC3\xA9"}, Nothing},
        {"AltGr+E: the euro sign", {.Code = "KeyE", .Key = "\xE2\x82\xAC", .AltGraph = true}, Nothing},
        {"Alt+F is the browser's menu", {.Code = "KeyF", .Key = "f", .Alt = true}, Nothing},
        {"Meta+R reloads", {.Code = "KeyR", .Key = "r", .Meta = true}, Nothing},
        {"Ctrl+1", {.Code = "Digit1", .Key = "1", .Ctrl = true}, Nothing},
        {"F13", {.Code = "F13", .Key = "F13"}, Nothing},
        {"F0 is no key", {.Code = "", .Key = "F0"}, Nothing},
        {"an unidentified key", {.Code = "", .Key = "Unidentified"}, Nothing},
        {"an empty event", {}, Nothing},
    };
    for (const Case& c : cases) {
        const PageKeyResult got = TranslatePageKey(c.Event);
        // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each row that fails;
        // c.Name is what tells them apart.
        EXPECT_EQ(got, c.Expected) << c.Name << ": got " << Describe(got) << ", expected " << Describe(c.Expected);
    }
}

// Ctrl+Pause is here under both names a browser may give it, since it is Break, the stroke (3, 0)
// of the table above, and must not pause even when Key says "Pause".
TEST(PageKeys, ThePauseKeyPausesAndOnlyModifiersLeaveAPauseAlone) {
    const struct {
        const char* Name;
        PageKeyEvent Event;
        bool Pauses;
        // True only for rows whose key is itself a modifier. The empty event has false here, so a
        // key that gives the game nothing is not taken for a modifier on that ground alone.
        bool OnlyModifies;
    } cases[] = {
        {"Pause", {.Code = "Pause", .Key = "Pause"}, true, false},
        {"Ctrl+Pause is Break", {.Code = "Pause", .Key = "Cancel", .Ctrl = true}, false, false},
        {"Ctrl+Pause named Pause", {.Code = "Pause", .Key = "Pause", .Ctrl = true}, false, false},
        {"Shift", {.Code = "ShiftLeft", .Key = "Shift"}, false, true},
        {"Control", {.Code = "ControlRight", .Key = "Control", .Ctrl = true}, false, true},
        {"AltGr", {.Code = "AltRight", .Key = "AltGraph"}, false, true},
        {"Caps Lock", {.Code = "CapsLock", .Key = "CapsLock"}, false, true},
        {"Fn", {.Code = "", .Key = "Fn"}, false, true},
        {"a letter", {.Code = "KeyA", .Key = "a"}, false, false},
        {"Escape", {.Code = "Escape", .Key = "Escape"}, false, false},
        {"an empty event", {}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageKeyPauses(c.Event), c.Pauses) << c.Name;
        // Asked of the same event as the line before, so each row also shows that pausing and only
        // modifying stay apart: no row has both.
        EXPECT_EQ(PageKeyOnlyModifies(c.Event), c.OnlyModifies) << c.Name;
    }
}

}  // namespace
