// SPDX-License-Identifier: MIT
#pragma once
// What must hold of the game and the machine at every moment of a run,
// whatever keys come in: the ranges of the game's state and a screen of
// colour numbers 0..3. The soak run and the key fuzzer check these.

#include <optional>
#include <string>

struct GameState;
struct Machine;

// The first field of `game` outside its range, as "Field=value", or nullopt.
std::optional<std::string> BrokenGameInvariant(const GameState& game);

// The first thing wrong with the machine: a graphics pixel outside 0..3,
// the text cursor off the screen, an overfull key buffer; or nullopt.
std::optional<std::string> BrokenMachineInvariant(const Machine& machine);

// Both, the game first.
std::optional<std::string> BrokenInvariant(const GameState& game, const Machine& machine);
