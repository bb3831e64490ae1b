// SPDX-License-Identifier: MIT
#pragma once
// The trace of zubzab-sim: one line per ball step, from the game's state.

#include <cstdint>
#include <string>

struct GameState;

// t=<ms> level=<n> lives=<n> ball=<x>,<y> up=<0|1> left=<0|1> paddle=<x>
// right=<0|1> obstacles=<x1>,<x2>
std::string BallTraceLine(std::uint64_t timeMs, const GameState& game);
