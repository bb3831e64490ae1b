// SPDX-License-Identifier: MIT
// Finds a key script that clears a level by play. The game is deterministic,
// so a script can be grown greedily: run it, see where the ball is lost,
// try a turn of the paddle (K or M) at every moment before that, keep the
// one that keeps the ball in play longest, and repeat until the ball leaves
// through a gap.
//
//   script-search --warp N [--out FILE]
//
// Prints the script, one T:KEY item per line, in the --keys-file format.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "game/state.h"
#include "hosts/common/key_names.h"
#include "hosts/common/key_script.h"
#include "hosts/headless/headless_run.h"

namespace {

constexpr std::uint64_t GiveUpAfterMs = 10 * 60 * 1000;

struct Trial {
    bool Cleared = false;
    bool GameOver = false;
    std::uint64_t EndMs = 0;  // when the level was cleared, or the first ball after `from` was lost
};

// Runs the whole program with `keys` from a fresh machine and follows the
// game from `fromMs` on.
Trial Run(const std::vector<ScheduledKey>& keys, int level, std::uint64_t fromMs) {
    HeadlessRun run({.Keys = keys, .UntilMs = GiveUpAfterMs, .Program = {.FirstLevel = level}});
    Trial trial;
    trial.EndMs = GiveUpAfterMs;
    run.OnBallStep([&] {
        if (Game.Level > level) {
            trial.Cleared = true;
        } else if (Game.AttemptOver && Game.BallY > 181 && run.Now() >= fromMs) {
            trial.GameOver = Game.Lives <= 1;
        } else {
            return;
        }
        trial.EndMs = run.Now();
        run.Stop();
    });
    run.Run();
    return trial;
}

// Its keys are x, K and M, which every script names.
std::string ItemText(const ScheduledKey& key) { return KeyItemText(key).value_or("?"); }

}  // namespace

int main(int argc, char** argv) {
    int level = 1;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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

    // Past the first prompt and the title; play starts after the fanfare.
    std::vector<ScheduledKey> keys{{100, *KeyByName("x")}, {1000, *KeyByName("x")}};
    std::uint64_t from = 1900;
    const KeyStroke turns[] = {*KeyByName("K"), *KeyByName("M")};
    for (;;) {
        const Trial current = Run(keys, level, from);
        if (current.Cleared) break;
        if (current.EndMs >= GiveUpAfterMs) {
            std::cerr << "script-search: the ball stays in play without leaving the level; no script found\n";
            return 1;
        }
        std::optional<ScheduledKey> best;
        Trial bestTrial = current;
        for (std::uint64_t t = from; t < current.EndMs && !bestTrial.Cleared; t += 6) {
            for (const KeyStroke& turn : turns) {
                std::vector<ScheduledKey> candidate = keys;
                candidate.push_back({t, turn});
                const Trial trial = Run(candidate, level, from);
                if (trial.Cleared || (!trial.GameOver && trial.EndMs > bestTrial.EndMs)) {
                    best = candidate.back();
                    bestTrial = trial;
                    if (trial.Cleared) break;
                }
            }
        }
        if (best) {
            keys.push_back(*best);
            from = best->TimeMs + 1;
            std::cerr << "turn " << ItemText(*best) << (bestTrial.Cleared ? ": level cleared" : "") << "\n";
        } else if (current.GameOver) {
            std::cerr << "script-search: no turn saves the last ball; no script found\n";
            return 1;
        } else {
            // No turn helps this ball: let it go and play on with the next.
            from = current.EndMs + 1;
        }
    }

    std::string text = "# Clears level " + std::to_string(level) + " by play (zubzab-sim" +
                       (level > 1 ? " --warp " + std::to_string(level) : std::string()) + ").\n";
    for (const ScheduledKey& key : keys) text += ItemText(key) + "\n";
    if (out.empty()) {
        std::cout << text;
    } else {
        std::ofstream file(out);
        file << text;
        if (!file) {
            std::cerr << "script-search: cannot write \"" << out << "\"\n";
            return 1;
        }
    }
    return 0;
}
