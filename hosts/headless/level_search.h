// SPDX-License-Identifier: MIT
#pragma once
// Finds a key script that clears a level by play. The ball goes where its
// last touch of the paddle sent it, and the paddle's only part is where it
// stands, and which way it runs, when the ball comes down to it: the
// player turns it and it runs by itself. So the search follows the ball
// from one touch of the paddle to the next. At each it tries every place
// and direction the paddle can reach by then (paddle_plan.h) from which it
// can meet the ball, and keeps each different way the ball goes on: its
// place and direction, the obstacles and the screen (what the ball wore
// away included). Ways already followed are not followed again, and the
// earliest in game time goes first, until the ball leaves through a gap,
// every way is followed, or the game time runs past the bound.
//
// A try is first rehearsed: the game's own play loop plays the steps at the
// paddle from the moment the ball came down, kept from the run that got it
// there, with the paddle put where the try brings it. Only a try that
// promises a way not yet seen is then played for real: a whole run of the
// program from its start with the keys so far and the try's turns, which
// the game's determinism makes the same run up to the new keys. What that
// run does is what counts; the rehearsal only saves the runs that would
// lose the ball or go a way already followed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/run.h"
#include "hosts/common/key_script.h"

struct LevelSearchSettings {
    int Level = 1;        // the level to clear
    RunSettings Program;  // the first level and the pack
    // What takes the game to the level: past the first prompt and the
    // title (TitleKeys), and the clears of the levels before, if any.
    std::vector<ScheduledKey> Keys;
    // How much game time the search may spend at the level, from its
    // first step on.
    std::uint64_t BoundMs = 10 * 60 * 1000;
    // How many ways, of the screen and the obstacles, are followed for
    // each place and direction of the ball leaving the paddle: without a
    // limit the obstacles' places and what the ball wore away make more
    // ways than any search can follow.
    int WaysPerBall = 8;
};

// The keys that take the game from its first prompt through the title.
std::vector<ScheduledKey> TitleKeys();

struct LevelSearchProgress {
    int WaysFollowed = 0;      // ways of the ball followed so far
    int WaysWaiting = 0;       // found and not yet followed
    int Runs = 0;                // runs of the program
    int Rehearsals = 0;          // steps at the paddle played from a kept moment
    std::uint64_t PlayedMs = 0;  // game time at the level of the way being followed
};

enum class LevelSearchEnd {
    Cleared,
    NoWayLeft,        // every way the paddle can send the ball was followed
    WaysSetAside,     // every way was followed but those beyond WaysPerBall
    BoundReached,     // some ways run on past the bound
    LevelNotReached,  // the keys given do not bring the game to the level
};

struct LevelSearchResult {
    LevelSearchEnd End = LevelSearchEnd::LevelNotReached;
    std::vector<ScheduledKey> Keys;  // the whole script that clears it, the given keys first
    std::uint64_t LevelStartMs = 0;  // game time of the level's first step
    std::uint64_t ClearedAtMs = 0;   // game time of the step that clears it
    LevelSearchProgress Effort;
    bool Cleared() const { return End == LevelSearchEnd::Cleared; }
};

// `onProgress` hears how the search stands as it goes.
LevelSearchResult SearchLevel(const LevelSearchSettings& settings,
                              const std::function<void(const LevelSearchProgress&)>& onProgress = {});

// A game time as "12.345 s".
std::string PlayTimeText(std::uint64_t ms);
// What the search came to, in the checker's words: "cleared after ..." or
// "not cleared: ..." and why, for a search bound to `boundMs` of play.
std::string LevelSearchVerdict(const LevelSearchResult& found, std::uint64_t boundMs);
