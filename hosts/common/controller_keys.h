// SPDX-License-Identifier: MIT
#pragma once
// Game controllers as a few keys of the keyboard, for the window and the
// page alike: the d-pad and the left stick turn the paddle as Left and
// Right do, A and Start are Enter (the "any key" of the prompts), B and
// Back are ESC, X and Y answer the continue prompt as y and n. The page's
// script gets this table at build time (hosts/web/page_bridge_js.cpp).

#include <array>
#include <optional>

#include "machine/keys.h"

// The buttons the game has a use for, by their place on a controller of
// the common layout; each host names them its own way.
enum class ControllerButton { A, B, X, Y, Back, Start, DpadLeft, DpadRight };
inline constexpr std::array AllControllerButtons = {
    ControllerButton::A,    ControllerButton::B,     ControllerButton::X,        ControllerButton::Y,
    ControllerButton::Back, ControllerButton::Start, ControllerButton::DpadLeft, ControllerButton::DpadRight,
};

KeyStroke ControllerKey(ControllerButton button);

// Where the left stick points, across its dead zone: it counts as pushed
// only well beyond the dead zone and as back only inside it, so a stick
// held near the edge does not chatter. In the stick's own units, of
// StickRange either way.
enum class StickSide { Centre, Left, Right };
constexpr int StickRange = 32767;
constexpr int StickDeadZone = 8000;  // a worn stick rests within it
constexpr int StickPushed = 16000;
StickSide StickSideAfter(StickSide before, int x);
