// SPDX-License-Identifier: MIT
#include "hosts/headless/level_search.h"

#include <optional>

#include "game/state.h"
#include "hosts/common/key_names.h"
#include "hosts/headless/headless_run.h"

namespace {

struct Trial {
    bool Cleared = false;
    bool GameOver = false;
    std::uint64_t EndMs = 0;  // when the level was cleared, or the first ball after `from` was lost
};

// Runs the whole program with `keys` from a fresh machine and follows the
// game from `fromMs` on.
Trial Run(const LevelSearchSettings& settings, const std::vector<ScheduledKey>& keys, std::uint64_t fromMs) {
    RunSettings program = settings.Program;
    program.FirstLevel = settings.Level;
    HeadlessRun run({.Keys = keys, .UntilMs = settings.GiveUpAfterMs, .Program = program});
    Trial trial;
    trial.EndMs = settings.GiveUpAfterMs;
    run.OnBallStep([&] {
        if (Game.Level > settings.Level) {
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

}  // namespace

std::vector<ScheduledKey> TitleKeys() { return {{100, *KeyByName("x")}, {1000, *KeyByName("x")}}; }

LevelSearchResult SearchLevel(const LevelSearchSettings& settings,
                              const std::function<void(const ScheduledKey& turn, bool clears)>& onTurn) {
    LevelSearchResult result{.Keys = settings.Keys};
    std::vector<ScheduledKey>& keys = result.Keys;
    std::uint64_t from = settings.PlayFromMs;
    const KeyStroke turns[] = {*KeyByName("K"), *KeyByName("M")};
    for (;;) {
        const Trial current = Run(settings, keys, from);
        if (current.Cleared) break;
        if (current.EndMs >= settings.GiveUpAfterMs) {
            result.WhyNot = "the ball stays in play without leaving the level";
            return result;
        }
        std::optional<ScheduledKey> best;
        Trial bestTrial = current;
        for (std::uint64_t t = from; t < current.EndMs && !bestTrial.Cleared; t += 6) {
            for (const KeyStroke& turn : turns) {
                std::vector<ScheduledKey> candidate = keys;
                candidate.push_back({t, turn});
                const Trial trial = Run(settings, candidate, from);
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
            if (onTurn) onTurn(*best, bestTrial.Cleared);
        } else if (current.GameOver) {
            result.WhyNot = "no turn saves the last ball";
            return result;
        } else {
            // No turn helps this ball: let it go and play on with the next.
            from = current.EndMs + 1;
        }
    }
    result.Cleared = true;
    return result;
}
