// SPDX-License-Identifier: MIT
#pragma once
// Game controllers as a few keys of the keyboard: the d-pad and the left
// stick turn the paddle as Left and Right do, A and Start are Enter (the
// "any key" of the prompts), B and Back are ESC, X and Y answer the
// continue prompt as y and n. Any controller that SDL's game controller
// database knows is taken, when the program starts or when it is plugged in.

#include <SDL.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "hosts/sdl/sdl_resources.h"
#include "machine/machine.h"

// The key of a controller's button; nullopt for the buttons the game has no
// use for.
std::optional<KeyStroke> ControllerButtonKey(SDL_GameControllerButton button);

// Where the left stick points, across its dead zone: it counts as pushed
// only well beyond the dead zone and as back only inside it, so a stick
// held near the edge does not chatter.
enum class StickSide { Centre, Left, Right };
constexpr Sint16 StickDeadZone = 8000;   // of 32767; a worn stick rests within it
constexpr Sint16 StickPushed = 16000;
StickSide StickSideAfter(StickSide before, Sint16 x);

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
