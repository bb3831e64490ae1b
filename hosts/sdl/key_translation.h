// SPDX-License-Identifier: MIT
#pragma once
// The keyboard as the PC BIOS delivers it, made from SDL's key and text
// events. Printable characters come from text input, so they follow the
// player's keyboard layout; everything else comes from key presses.

#include <SDL.h>

#include <vector>

#include "machine/machine.h"

struct KeyInput {
    enum class Kind {
        Stroke,            // codes for the keyboard buffer (Ctrl+Break included)
        ToggleFullScreen,  // Alt+Enter: the window's own, never the game's
        Pause,             // the Pause key: the game stands still until the next key
    };
    Kind What = Kind::Stroke;
    KeyStroke Stroke{};
    bool operator==(const KeyInput&) const = default;
};

// What one SDL event means to the keyboard: usually nothing or one input,
// several for a text event that carries several characters.
std::vector<KeyInput> TranslateKeyEvent(const SDL_Event& event);
