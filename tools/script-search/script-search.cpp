// SPDX-License-Identifier: MIT
// Finds a key script that clears a level by play (see level_search.h).
//
//   script-search --warp N [--out FILE]
//
// Prints the script, one T:KEY item per line, in the --keys-file format.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "hosts/common/key_names.h"
#include "hosts/common/key_script.h"
#include "hosts/headless/level_search.h"

namespace {

// Its keys are x, K and M, which every script names.
std::string ItemText(const ScheduledKey& key) { return KeyItemText(key).value_or("?"); }

}  // namespace

// Searches for a winning key script for one level and prints it, or writes it to the file given
// with --out. Progress and errors go to standard error, so standard output carries the script
// alone and can be redirected. The status is 2 for bad arguments, 1 when no script is found or the
// file fails, and 0 otherwise. Without --warp the level is 1.
int main(int argc, char** argv) {
    int level = 1;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing --warp with no value fails the i + 1 test and ends in the usage message
        // below.
        if (arg == "--warp" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (std::from_chars(value.data(), value.data() + value.size(), level).ec != std::errc{} || level < 1 ||
                level > 10) {
                std::cerr << "script-search: --warp wants a level 1..10, not \"" << value << "\"\n";
                return 2;
            }
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::cerr << "script-search: unknown argument \"" << arg << "\"\nusage: script-search --warp N [--out FILE]\n";
            return 2;
        }
    }

    const LevelSearchResult found =
        SearchLevel({.Level = level, .Program = {.FirstLevel = level}, .Keys = TitleKeys()});
    if (!found.Cleared()) {
        std::cerr << "script-search: " << (found.End == LevelSearchEnd::NoWayLeft
                                               ? "no way of the ball leaves the level"
                                               : "no clear found within the bound of game time")
                  << "; no script found\n";
        return 1;
    }
    // Subtracting the level's start leaves out the time spent before play began.
    std::cerr << "script-search: cleared after " << (found.ClearedAtMs - found.LevelStartMs) << " ms of play; "
              << found.Effort.WaysFollowed << " ways of the ball followed in " << found.Effort.Runs << " runs\n";

    // Level 3 gives "(zubzab-sim --warp 3)"; level 1 leaves the option out.
    std::string text = "# Clears level " + std::to_string(level) + " by play (zubzab-sim" +
                       (level > 1 ? " --warp " + std::to_string(level) : std::string()) + ").\n";
    for (const ScheduledKey& key : found.Keys) text += ItemText(key) + "\n";
    if (out.empty()) {
        std::cout << text;
    } else {
        // Opened only after a clear was found, so a failed search leaves an existing file as it
        // was.
        std::ofstream file(out);
        file << text;
        // A file that could not be opened is caught here too, because its stream stays failed
        // through the write.
        if (!file) {
            std::cerr << "script-search: cannot write \"" << out << "\"\n";
            return 1;
        }
    }
    return 0;
}
