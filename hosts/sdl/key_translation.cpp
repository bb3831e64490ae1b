// SPDX-License-Identifier: MIT
#include "hosts/sdl/key_translation.h"

#include <cstdint>
#include <optional>

#include "hosts/common/key_names.h"

namespace {

KeyInput Stroke(KeyStroke key) { return KeyInput{KeyInput::Kind::Stroke, key}; }

// Navigation keys, on their own block or on the keypad with Num Lock off.
std::optional<std::uint8_t> NavigationScanCode(SDL_Scancode key, bool numLock) {
    switch (key) {
        case SDL_SCANCODE_UP: return ScanUp;
        case SDL_SCANCODE_DOWN: return ScanDown;
        case SDL_SCANCODE_LEFT: return ScanLeft;
        case SDL_SCANCODE_RIGHT: return ScanRight;
        case SDL_SCANCODE_HOME: return ScanHome;
        case SDL_SCANCODE_END: return ScanEnd;
        case SDL_SCANCODE_PAGEUP: return ScanPgUp;
        case SDL_SCANCODE_PAGEDOWN: return ScanPgDn;
        case SDL_SCANCODE_INSERT: return ScanIns;
        case SDL_SCANCODE_DELETE: return ScanDel;
        default: break;
    }
    // With Num Lock on the keypad types digits, and those come as text.
    if (numLock) return std::nullopt;
    switch (key) {
        case SDL_SCANCODE_KP_8: return ScanUp;
        case SDL_SCANCODE_KP_2: return ScanDown;
        case SDL_SCANCODE_KP_4: return ScanLeft;
        case SDL_SCANCODE_KP_6: return ScanRight;
        case SDL_SCANCODE_KP_7: return ScanHome;
        case SDL_SCANCODE_KP_1: return ScanEnd;
        case SDL_SCANCODE_KP_9: return ScanPgUp;
        case SDL_SCANCODE_KP_3: return ScanPgDn;
        case SDL_SCANCODE_KP_0: return ScanIns;
        case SDL_SCANCODE_KP_PERIOD: return ScanDel;
        default: return std::nullopt;
    }
}

std::optional<KeyStroke> FunctionKeyOf(SDL_Scancode key) {
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F12) return FunctionKey(1 + (key - SDL_SCANCODE_F1));
    return std::nullopt;
}

// Ctrl+letter: the letter as the layout names it, or, on a layout without
// Latin letters, the letter at the key's place on a US keyboard.
std::optional<KeyStroke> CtrlLetterOf(const SDL_Keysym& key) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return CtrlLetterKey(static_cast<char>(key.sym));
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        return CtrlLetterKey(static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A)));
    }
    return std::nullopt;
}

std::vector<KeyInput> TranslateKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool numLock = (key.mod & KMOD_NUM) != 0;

    switch (key.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (alt) {
                // Held down it would flicker between the two.
                if (event.repeat != 0) return {};
                return {KeyInput{KeyInput::Kind::ToggleFullScreen, {}}};
            }
            return {Stroke(EnterKey)};
        case SDL_SCANCODE_ESCAPE: return {Stroke(EscKey)};
        case SDL_SCANCODE_BACKSPACE: return {Stroke(BackspaceKey)};
        case SDL_SCANCODE_TAB: return {Stroke(TabKey)};
        case SDL_SCANCODE_PAUSE:
            if (ctrl) return {Stroke(CtrlBreakKey)};
            // Held down it would only pause again.
            if (event.repeat != 0) return {};
            return {KeyInput{KeyInput::Kind::Pause, {}}};
        default: break;
    }
    if (const auto navigation = NavigationScanCode(key.scancode, numLock)) return {Stroke(ExtendedKey(*navigation))};
    if (const auto function = FunctionKeyOf(key.scancode)) return {Stroke(*function)};
    // Ctrl with AltGr (right Alt) types a character on some layouts, which
    // arrives as text; only a plain Ctrl makes control codes.
    if (ctrl && !alt) {
        if (const auto control = CtrlLetterOf(key)) return {Stroke(*control)};
    }
    return {};
}

// Text arrives as UTF-8. The PC's keyboard typed ASCII, and the font has
// nothing else to show, so other characters are left out.
std::vector<KeyInput> TranslateText(const char* text) {
    std::vector<KeyInput> inputs;
    for (const char* p = text; *p != '\0'; ++p) {
        if (const auto key = PrintableKey(*p)) inputs.push_back(Stroke(*key));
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
