// SPDX-License-Identifier: MIT
#pragma once
// The soak: the whole program run again and again on the headless host
// with random keys, over every level, for a budget of virtual time, with
// the game's invariants checked after every ball step and every virtual
// second.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SoakOptions {
    std::uint64_t Seed = 1;
    std::uint64_t TotalMs = 30 * 60 * 1000;
    // The budget is cut into slots that start the program at level 1, 2,
    // ... 10 in turn (RunProgram's warp), this long each.
    std::uint64_t SlotMs = 3 * 60 * 1000;
    // No progress of the virtual clock for this long in real time is a hang.
    unsigned HangSeconds = 60;
    // Where the key script of a failing run is written.
    std::string KeysDir = ".";
    bool Progress = false;  // a line per slot on standard error
    // Key scripts that clear a level by play, by level (index 1..10; an
    // empty one for none). Every other run that starts at such a level
    // opens with its script, and the random keys begin after it, so that
    // levels are cleared and the win screen is seen.
    std::array<std::string, 11> Openings;
};

struct Violation {
    std::string What;
    std::string Replay;  // how to see it again
};

struct SoakReport {
    std::uint64_t VirtualMs = 0;
    double RealSeconds = 0;
    std::uint64_t BallSteps = 0;
    std::uint64_t StepChecks = 0;
    std::uint64_t TimedChecks = 0;
    std::uint64_t Runs = 0;
    std::uint64_t RunsEndedByProgram = 0;  // ESC at the first prompt or on the title
    std::uint64_t RunsOpenedByScript = 0;
    std::uint64_t GamesWon = 0;
    std::uint64_t GamesLost = 0;
    std::uint64_t GamesAbandoned = 0;
    std::array<std::uint64_t, 12> StepsOnLevel{};   // index = level 1..11
    std::array<std::uint64_t, 12> ClearsOfLevel{};  // index = level 1..10
    int HighestLevel = 0;
    std::uint64_t ResidentStart = 0;
    std::uint64_t ResidentPeak = 0;
    std::uint64_t ResidentEnd = 0;
    std::uint64_t ViolationCount = 0;
    std::vector<Violation> Violations;  // the first few
};

SoakReport RunSoak(const SoakOptions& options);
