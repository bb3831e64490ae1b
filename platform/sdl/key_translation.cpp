#include "platform/sdl/key_translation.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// Scan codes of the PC keyboard for the keys that matter here.
namespace scan {
constexpr std::uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C;
constexpr std::uint8_t F1 = 0x3B, F11 = 0x85, F12 = 0x86;
constexpr std::uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D;
constexpr std::uint8_t End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;
}  // namespace scan

KeyInput Stroke(std::uint8_t character, std::uint8_t scanCode) {
    return KeyInput{KeyInput::Kind::Stroke, KeyStroke{character, scanCode}};
}
KeyInput Extended(std::uint8_t scanCode) { return Stroke(0, scanCode); }

// The scan code the BIOS stores with a typed character: the key that
// carries it on a US keyboard. The game reads only the character; the scan
// code keeps the buffer's contents what a PC would hold.
std::uint8_t ScanCodeOfCharacter(char c) {
    static constexpr std::string_view rows[] = {
        "\x1b" "1234567890-=",  // 0x01..
        "qwertyuiop[]",         // 0x10..
        "asdfghjkl;'`",         // 0x1E..
        "\\zxcvbnm,./",         // 0x2B..
    };
    static constexpr std::string_view shifted[] = {
        "\x1b" "!@#$%^&*()_+",
        "QWERTYUIOP{}",
        "ASDFGHJKL:\"~",
        "|ZXCVBNM<>?",
    };
    static constexpr std::uint8_t firsts[] = {0x01, 0x10, 0x1E, 0x2B};
    if (c == ' ') return 0x39;
    for (int row = 0; row < 4; ++row) {
        for (const std::string_view keys : {rows[row], shifted[row]}) {
            const auto at = keys.find(c);
            if (at != std::string_view::npos) return static_cast<std::uint8_t>(firsts[row] + at);
        }
    }
    return 0;
}

// Navigation keys, on their own block or on the keypad with Num Lock off.
std::optional<std::uint8_t> NavigationScanCode(SDL_Scancode key, bool numLock) {
    switch (key) {
        case SDL_SCANCODE_UP: return scan::Up;
        case SDL_SCANCODE_DOWN: return scan::Down;
        case SDL_SCANCODE_LEFT: return scan::Left;
        case SDL_SCANCODE_RIGHT: return scan::Right;
        case SDL_SCANCODE_HOME: return scan::Home;
        case SDL_SCANCODE_END: return scan::End;
        case SDL_SCANCODE_PAGEUP: return scan::PgUp;
        case SDL_SCANCODE_PAGEDOWN: return scan::PgDn;
        case SDL_SCANCODE_INSERT: return scan::Ins;
        case SDL_SCANCODE_DELETE: return scan::Del;
        default: break;
    }
    // With Num Lock on the keypad types digits, which arrive as text.
    if (numLock) return std::nullopt;
    switch (key) {
        case SDL_SCANCODE_KP_8: return scan::Up;
        case SDL_SCANCODE_KP_2: return scan::Down;
        case SDL_SCANCODE_KP_4: return scan::Left;
        case SDL_SCANCODE_KP_6: return scan::Right;
        case SDL_SCANCODE_KP_7: return scan::Home;
        case SDL_SCANCODE_KP_1: return scan::End;
        case SDL_SCANCODE_KP_9: return scan::PgUp;
        case SDL_SCANCODE_KP_3: return scan::PgDn;
        case SDL_SCANCODE_KP_0: return scan::Ins;
        case SDL_SCANCODE_KP_PERIOD: return scan::Del;
        default: return std::nullopt;
    }
}

std::optional<std::uint8_t> FunctionKeyScanCode(SDL_Scancode key) {
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
        return static_cast<std::uint8_t>(scan::F1 + (key - SDL_SCANCODE_F1));
    }
    if (key == SDL_SCANCODE_F11) return scan::F11;
    if (key == SDL_SCANCODE_F12) return scan::F12;
    return std::nullopt;
}

// Ctrl+letter: the letter as the layout names it, or, on a layout without
// Latin letters, the key's place on a US keyboard.
std::optional<int> CtrlLetter(const SDL_Keysym& key) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<int>(key.sym - SDLK_a);
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        return static_cast<int>(key.scancode - SDL_SCANCODE_A);
    }
    return std::nullopt;
}

std::vector<KeyInput> TranslateKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    const bool numLock = (key.mod & KMOD_NUM) != 0;

    switch (key.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (alt) {
                if (event.repeat != 0) return {};
                return {KeyInput{KeyInput::Kind::ToggleFullScreen, {}}};
            }
            return {Stroke(13, scan::Enter)};
        case SDL_SCANCODE_ESCAPE: return {Stroke(27, scan::Esc)};
        case SDL_SCANCODE_BACKSPACE: return {Stroke(8, scan::Backspace)};
        case SDL_SCANCODE_TAB: return {shift ? Extended(scan::Tab) : Stroke(9, scan::Tab)};
        case SDL_SCANCODE_PAUSE:
            if (ctrl) return {KeyInput{KeyInput::Kind::CtrlBreak, {}}};
            return {};
        default: break;
    }
    if (const auto navigation = NavigationScanCode(key.scancode, numLock)) return {Extended(*navigation)};
    if (const auto function = FunctionKeyScanCode(key.scancode)) return {Extended(*function)};
    // Ctrl with AltGr (right Alt) types a character on some layouts: that
    // one arrives as text, so only a plain Ctrl makes control codes.
    if (ctrl && !alt) {
        if (const auto letter = CtrlLetter(key)) {
            const auto character = static_cast<char>('a' + *letter);
            return {Stroke(static_cast<std::uint8_t>(*letter + 1), ScanCodeOfCharacter(character))};
        }
    }
    return {};
}

// Text arrives as UTF-8; the PC's keyboard types ASCII, so anything beyond
// it (which the font could not show either) is left out.
std::vector<KeyInput> TranslateText(const char* text) {
    std::vector<KeyInput> inputs;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 32 && byte < 127) inputs.push_back(Stroke(byte, ScanCodeOfCharacter(*p)));
    }
    return inputs;
}

}  // namespace

std::vector<KeyInput> TranslateKeyEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: return TranslateKeyDown(event.key);
        case SDL_TEXTINPUT: return TranslateText(event.text.text);
        default: return {};
    }
}
