// SPDX-License-Identifier: MIT
#pragma once
// The command line of zubzab-sim.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"

struct ShotRequest {
    std::uint64_t TimeMs = 0;
    std::string File;  // FILE.png and FILE.txt are written
};

struct SimOptions {
    std::vector<ScheduledKey> Keys;
    std::vector<std::string> KeyFiles;  // the --keys-file paths, which no output may write over
    // The level pack each of them names (none: the ten built-in levels).
    std::vector<std::optional<RecordedPack>> KeyFilePacks;
    std::string LevelsPath;             // --levels FILE; empty: the ten built-in levels
    std::uint64_t UntilMs = 600000;
    int Warp = 1;  // 1..99 here; within the pack's levels once it is read
    std::vector<ShotRequest> Shots;
    std::string TracePath;
    std::string SoundLogPath;
    std::string WavPath;
    std::string TextLogPath;
    std::string CheckLevelsPath;  // --check-levels: the pack to check instead of a run
    bool Help = false;
    bool Version = false;
};

struct ParsedCommandLine {
    SimOptions Options;
    std::string Error;  // empty when the command line was good
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const SimUsage;
// "zubzab-sim VERSION", the project's version.
extern const char* const SimVersionText;
