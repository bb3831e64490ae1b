// SPDX-License-Identifier: MIT
// The keyboard as the game sees it: SDL events in, BIOS key codes out.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/sdl/key_translation.h"

namespace {

// Builds SDL keyboard and text events by hand and compares what TranslateKeyEvent returns with the
// expected inputs, so no window or real keyboard takes part. One test walks a table of single
// events; two more sweep the printable ASCII range and the 26 letters with Ctrl. Each event goes
// through a call of its own, so a key that types a character appears as two separate rows: its
// press must give nothing, and its text event must give the stroke. Otherwise one keystroke would
// reach the game twice.
SDL_Event KeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    // SDL marks the presses it generates for a held key with a nonzero repeat; the rows for held
    // keys depend on it.
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event KeyUp(SDL_Scancode scancode, SDL_Keycode sym) {
    // Starts as a press, then both the event type and the key state are turned round, since SDL
    // carries the release in both.
    SDL_Event event = KeyDown(scancode, sym);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    return event;
}

SDL_Event Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Short text is padded with zeros up to the last byte but one; text that filled the buffer
    // would be cut there.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// The character comes first and the scan code second, so Key(13, 28) is Enter: character 13, scan
// code 28.
KeyInput Key(std::uint8_t character, std::uint8_t scan) { return KeyInput{KeyInput::Kind::Stroke, {character, scan}}; }
const KeyInput FullScreen{KeyInput::Kind::ToggleFullScreen, {}};
const KeyInput PauseKey{KeyInput::Kind::Pause, {}};

// Expected is a list because one event can give no input, one, or several: the text "y!" gives two
// strokes, in typing order.
struct Case {
    std::string Name;
    SDL_Event Event;
    std::vector<KeyInput> Expected;
};

// Writes a list for the failure message. The codes go through std::to_string, so Key(3, 46) reads
// "[3,46]" and a control character is never printed raw.
std::string Describe(const std::vector<KeyInput>& inputs) {
    std::string text;
    for (const KeyInput& input : inputs) {
        if (input.What == KeyInput::Kind::ToggleFullScreen) {
            text += "[full screen]";
        } else if (input.What == KeyInput::Kind::Pause) {
            text += "[pause]";
        } else {
            text += "[" + std::to_string(input.Stroke.Char) + "," + std::to_string(input.Stroke.Scan) + "]";
        }
    }
    // Many rows expect an empty list, which would otherwise leave a gap in the message.
    return text.empty() ? "nothing" : text;
}

TEST(KeyTranslation, DeliversWhatTheBiosWould) {
    // Character 0 marks a key known by its scan code alone, such as the arrows. The function keys'
    // codes do not run on: F10 is 68 but F11 is 133. With Ctrl, the layout's letter decides where
    // it is Latin, so the Y position with symbol z gives 26 and Z's scan code 44; the symbol
    // 0x0441 is no Latin letter, so the key's position, C, gives 3 and 46. A repeat moves on for
    // Left but gives nothing for Pause and Alt+Enter, which act once per press.
    const Case cases[] = {
        {"Esc", KeyDown(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {Key(27, 1)}},
        {"Enter", KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN), {Key(13, 28)}},
        {"keypad Enter", KeyDown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {Key(13, 28)}},
        {"Backspace", KeyDown(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {Key(8, 14)}},
        {"Tab", KeyDown(SDL_SCANCODE_TAB, SDLK_TAB), {Key(9, 15)}},
        {"Up", KeyDown(SDL_SCANCODE_UP, SDLK_UP), {Key(0, 72)}},
        {"Left", KeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT), {Key(0, 75)}},
        {"Right", KeyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {Key(0, 77)}},
        {"Down", KeyDown(SDL_SCANCODE_DOWN, SDLK_DOWN), {Key(0, 80)}},
        {"Home", KeyDown(SDL_SCANCODE_HOME, SDLK_HOME), {Key(0, 71)}},
        {"End", KeyDown(SDL_SCANCODE_END, SDLK_END), {Key(0, 79)}},
        {"PgUp", KeyDown(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {Key(0, 73)}},
        {"PgDn", KeyDown(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {Key(0, 81)}},
        {"Ins", KeyDown(SDL_SCANCODE_INSERT, SDLK_INSERT), {Key(0, 82)}},
        {"Del", KeyDown(SDL_SCANCODE_DELETE, SDLK_DELETE), {Key(0, 83)}},
        {"F1", KeyDown(SDL_SCANCODE_F1, SDLK_F1), {Key(0, 59)}},
        {"F10", KeyDown(SDL_SCANCODE_F10, SDLK_F10), {Key(0, 68)}},
        {"F11", KeyDown(SDL_SCANCODE_F11, SDLK_F11), {Key(0, 133)}},
        {"F12", KeyDown(SDL_SCANCODE_F12, SDLK_F12), {Key(0, 134)}},
        {"held Left repeats", KeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true), {Key(0, 75)}},
        {"Shift+Right is still Right", KeyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LSHIFT), {Key(0, 77)}},
        // The keypad steers with Num Lock off; with it on it types digits,
        // which come as text.
        {"keypad 4, Num Lock off", KeyDown(SDL_SCANCODE_KP_4, SDLK_KP_4), {Key(0, 75)}},
        {"keypad 6, Num Lock off", KeyDown(SDL_SCANCODE_KP_6, SDLK_KP_6), {Key(0, 77)}},
        {"keypad 8, Num Lock off", KeyDown(SDL_SCANCODE_KP_8, SDLK_KP_8), {Key(0, 72)}},
        {"keypad 2, Num Lock off", KeyDown(SDL_SCANCODE_KP_2, SDLK_KP_2), {Key(0, 80)}},
        {"keypad 7, Num Lock off", KeyDown(SDL_SCANCODE_KP_7, SDLK_KP_7), {Key(0, 71)}},
        {"keypad 1, Num Lock off", KeyDown(SDL_SCANCODE_KP_1, SDLK_KP_1), {Key(0, 79)}},
        {"keypad 9, Num Lock off", KeyDown(SDL_SCANCODE_KP_9, SDLK_KP_9), {Key(0, 73)}},
        {"keypad 3, Num Lock off", KeyDown(SDL_SCANCODE_KP_3, SDLK_KP_3), {Key(0, 81)}},
        {"keypad 0, Num Lock off", KeyDown(SDL_SCANCODE_KP_0, SDLK_KP_0), {Key(0, 82)}},
        {"keypad ., Num Lock off", KeyDown(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), {Key(0, 83)}},
        {"keypad 4, Num Lock on", KeyDown(SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM), {}},
        // Control codes.
        {"Ctrl+C", KeyDown(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), {Key(3, 46)}},
        {"Ctrl+A", KeyDown(SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL), {Key(1, 30)}},
        {"Ctrl+Z", KeyDown(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL), {Key(26, 44)}},
        {"Ctrl+Shift+Y", KeyDown(SDL_SCANCODE_Y, SDLK_y, KMOD_LCTRL | KMOD_LSHIFT), {Key(25, 21)}},
        // On a layout with Z where a US keyboard has Y, Ctrl+Z is 26.
        {"Ctrl+Z on a German layout", KeyDown(SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL), {Key(26, 44)}},
        {"Ctrl on a non-Latin layout", KeyDown(SDL_SCANCODE_C, 0x0441, KMOD_LCTRL), {Key(3, 46)}},
        {"AltGr+Q types text, not Ctrl+Q", KeyDown(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT), {}},
        {"Ctrl+Break", KeyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), {Key(3, 0)}},
        {"Pause alone", KeyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE), {PauseKey}},
        {"Pause held", KeyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, true), {}},
        // Printable characters come from text input only.
        {"the key press of a letter", KeyDown(SDL_SCANCODE_Y, SDLK_y), {}},
        {"text y", Text("y"), {Key('y', 21)}},
        {"text Y", Text("Y"), {Key('Y', 21)}},
        {"text N", Text("N"), {Key('N', 49)}},
        {"text K", Text("K"), {Key('K', 37)}},
        {"text space", Text(" "), {Key(' ', 57)}},
        {"text of several characters", Text("y!"), {Key('y', 21), Key('!', 2)}},
        {"text beyond ASCII is left out", Text("\xC3\xA9z"), {Key('z', 44)}},
        // The window's own key.
        {"Alt+Enter", KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), {FullScreen}},
        {"Alt+keypad Enter", KeyDown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT), {FullScreen}},
        {"held Alt+Enter toggles once", KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, true), {}},
        // Modifiers alone and releases give nothing.
        {"Shift", KeyDown(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), {}},
        {"Ctrl", KeyDown(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), {}},
        {"Alt", KeyDown(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), {}},
        {"Caps Lock", KeyDown(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK), {}},
        {"release of Esc", KeyUp(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {}},
    };
    for (const Case& c : cases) {
        const std::vector<KeyInput> got = TranslateKeyEvent(c.Event);
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
        EXPECT_EQ(got, c.Expected) << c.Name << ": got " << Describe(got) << ", expected " << Describe(c.Expected);
    }
}

TEST(KeyTranslation, EveryPrintableCharacterArrivesAsTyped) {
    // 32 is the space and 126 the tilde, the two ends of printable ASCII; 127 is a control code.
    for (int c = 32; c <= 126; ++c) {
        const char text[2] = {static_cast<char>(c), '\0'};
        const std::vector<KeyInput> got = TranslateKeyEvent(Text(text));
        // Must stop the test here: got[0] below would read past the end of an empty list.
        ASSERT_EQ(got.size(), 1u) << "character " << c;
        EXPECT_EQ(got[0].Stroke.Char, c);
        // Only the presence of a scan code is checked; exact values are pinned for a few
        // characters in the table above.
        EXPECT_NE(got[0].Stroke.Scan, 0) << "character " << c;
    }
}

TEST(KeyTranslation, EveryCtrlLetterGivesItsControlCode) {
    for (int letter = 0; letter < 26; ++letter) {
        // SDL numbers the letter scancodes from A to Z without gaps, and its letter symbols follow
        // ASCII, so one offset serves both: letter 2 is the C key with symbol c, and must give 3.
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + letter);
        const std::vector<KeyInput> got = TranslateKeyEvent(KeyDown(scancode, SDLK_a + letter, KMOD_LCTRL));
        ASSERT_EQ(got.size(), 1u) << "letter " << letter;
        // The range takes in codes that other keys share: Ctrl+H gives 8 like Backspace, Ctrl+I 9
        // like Tab and Ctrl+M 13 like Enter.
        EXPECT_EQ(got[0].Stroke.Char, letter + 1);
    }
}

}  // namespace
