// SPDX-License-Identifier: MIT
#pragma once
// The keyboard as the PC BIOS delivers it, made from the page's keydown
// events: their `code` (the key's place) and `key` (what the layout makes
// of it). Pause, Tab and Ctrl+M are the page's own (its pause, its
// focus, its sound switch) and give the game nothing. Printable characters come from `key`, so they follow the
// player's layout; the codes come from the shared table (machine/keys.h),
// as the window's do.

#include <optional>
#include <string_view>

#include "machine/machine.h"

struct PageKeyEvent {
    std::string_view Code;  // KeyboardEvent.code: "KeyA", "ArrowLeft", "Numpad8", ...
    std::string_view Key;   // KeyboardEvent.key, UTF-8: "a", "A", "ArrowLeft", "Enter", ...
    bool Ctrl = false;
    bool Alt = false;
    bool AltGraph = false;  // the layout's third level: its characters are typed text
    bool Meta = false;
    bool Repeat = false;
};

struct PageKeyResult {
    // The codes for the keyboard buffer, if the key means one to the game.
    std::optional<KeyStroke> Stroke;
    // Alt+Enter: the page's own, never the game's.
    bool ToggleFullScreen = false;
    // The page must not act on it as well (scroll on arrows and space). Browser shortcuts (Ctrl+R, F5, ...) reach
    // the game and keep working.
    bool KeepFromPage = false;

    bool operator==(const PageKeyResult&) const = default;
};

PageKeyResult TranslatePageKey(const PageKeyEvent& event);

// The Pause key (without Ctrl, which makes it Break): the player's pause.
bool PageKeyPauses(const PageKeyEvent& event);
// A key that only changes what other keys mean (Shift, Ctrl, Caps Lock,
// ...): it says that a key was pressed, but never ends a pause.
bool PageKeyOnlyModifies(const PageKeyEvent& event);
