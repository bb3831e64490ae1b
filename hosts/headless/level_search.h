// SPDX-License-Identifier: MIT
#pragma once
// Finds a key script that clears a level by play. The game is
// deterministic, so a script can be grown greedily: run it, see where the
// ball is lost, try a turn of the paddle (K or M) at every moment before
// that, keep the one that keeps the ball in play longest, and repeat until
// the ball leaves through a gap.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/run.h"
#include "hosts/common/key_script.h"

struct LevelSearchSettings {
    int Level = 1;        // the level to clear; the game starts there
    RunSettings Program;  // its FirstLevel is set to Level
    // Past the first prompt and the title; play starts after the fanfare.
    std::vector<ScheduledKey> Keys;
    std::uint64_t PlayFromMs = 1900;
    std::uint64_t GiveUpAfterMs = 10 * 60 * 1000;
};

// The keys that take the game from its first prompt through the title.
std::vector<ScheduledKey> TitleKeys();

struct LevelSearchResult {
    bool Cleared = false;
    std::vector<ScheduledKey> Keys;  // the whole script, the title's keys included
    std::string WhyNot;              // when not cleared
};

// `onTurn` hears every turn kept, and whether it clears the level.
LevelSearchResult SearchLevel(const LevelSearchSettings& settings,
                              const std::function<void(const ScheduledKey& turn, bool clears)>& onTurn = {});
