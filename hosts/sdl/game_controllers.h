// SPDX-License-Identifier: MIT
#pragma once
// Game controllers as a few keys of the keyboard, by the table of
// hosts/common/controller_keys.h. Any controller that SDL's game controller
// database knows is taken, when the program starts or when it is plugged in.

#include <SDL.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "hosts/common/controller_keys.h"
#include "hosts/sdl/sdl_resources.h"
#include "machine/machine.h"

// The key of a controller's button; nullopt for the buttons the game has no
// use for.
std::optional<KeyStroke> ControllerButtonKey(SDL_GameControllerButton button);


class GameControllers {
public:
    // Starts SDL's game controller support; without it there are simply no
    // controllers.
    GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // The keys that one SDL event makes, if it is a controller's. Controllers
    // that come and go are opened and closed here.
    std::vector<KeyStroke> Translate(const SDL_Event& event);

    int Open() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        SdlGameController Controller;
        StickSide Stick = StickSide::Centre;
    };

    void Add(int deviceIndex);

    SdlSubsystem subsystem_;
    std::unordered_map<SDL_JoystickID, Pad> pads_;
};
