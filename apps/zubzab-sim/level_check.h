// SPDX-License-Identifier: MIT
#pragma once
// zubzab-sim --check-levels FILE: proves by play that each level of a pack
// can be cleared. It warns where a level is plainly broken, then plays the
// levels in order in one game with the level search (level_search.h), each
// from where the clear of the one before left the game, as a player would.
// Standard output is a key file of that game, the verdict of every level a
// comment in it: with the pack, it replays the whole pack cleared.

#include <cstdint>
#include <string>

struct LevelCheckOptions {
    std::string PackPath;
    std::uint64_t BoundMs = 0;  // the game time each level's search may spend
    int FromLevel = 1;          // the first level checked; the game starts there
};

// Exit statuses.
inline constexpr int EveryLevelCleared = 0;
inline constexpr int SomeLevelNotCleared = 1;
inline constexpr int BadLevelPack = 2;

// Runs the check, writing the report to standard output and the progress
// and the warnings to standard error; returns the exit status.
int CheckLevels(const LevelCheckOptions& options);
