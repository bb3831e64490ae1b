// SPDX-License-Identifier: MIT
// The whole program under a key timeline made of fuzzer bytes.

#include <algorithm>

#include "fuzz/fuzz_targets.h"
#include "fuzz/key_names.h"
#include "game/state.h"
#include "hosts/common/key_names.h"
#include "hosts/headless/headless_run.h"
#include "tools/soak/invariants.h"

namespace {

// Time enough after the last key for a ball to be lost or a screen to pass.
constexpr std::uint64_t TailMs = 10'000;
constexpr std::uint64_t CheckEveryMs = 1000;

struct Timeline {
    int Warp = 1;
    std::vector<ScheduledKey> Keys;
};

Timeline Decode(std::span<const std::uint8_t> data) {
    Timeline timeline;
    if (data.empty()) return timeline;
    timeline.Warp = 1 + data[0] % 10;
    const auto& names = ScriptKeyNames();
    std::uint64_t at = 0;
    for (std::size_t i = 1; i + 3 <= data.size() && timeline.Keys.size() < KeyTimelineMostKeys; i += 3) {
        at += static_cast<std::uint64_t>(data[i + 1] | (data[i + 2] << 8));
        if (at >= KeyTimelineLongestRunMs) break;
        timeline.Keys.push_back(ScheduledKey{at, *KeyByName(names[data[i] % names.size()])});
    }
    return timeline;
}

}  // namespace

std::optional<std::string> FuzzKeyTimeline(std::span<const std::uint8_t> data) {
    const Timeline timeline = Decode(data);
    const std::uint64_t until =
        std::min(KeyTimelineLongestRunMs, (timeline.Keys.empty() ? 0 : timeline.Keys.back().TimeMs) + TailMs);

    HeadlessRun run({.Keys = timeline.Keys, .UntilMs = until, .Program = {.FirstLevel = timeline.Warp}});
    std::optional<std::string> problem;
    // The state after every ball step; the screen too at the timed checks,
    // which keeps the runs quick enough for fuzzing.
    const auto check = [&](const char* where, bool screen) {
        if (auto broken = screen ? BrokenInvariant(Game, run.Hardware()) : BrokenGameInvariant(Game)) {
            problem = std::string(where) + " at " + std::to_string(run.Now()) + " ms: " + *broken;
            run.Stop();
        }
    };
    for (std::uint64_t t = CheckEveryMs; t <= until; t += CheckEveryMs) {
        run.AtTime(t, [&](const Frame&) { check("timed check", true); });
    }
    run.OnBallStep([&] { check("after a ball step", false); });
    const RunOutcome outcome = run.Run();
    if (outcome.End == RunEnd::Failed) {
        problem = "the program threw: " + outcome.Failure + " at " + std::to_string(outcome.TimeMs) + " ms";
    } else if (!problem && outcome.End == RunEnd::ProgramEnded && outcome.Status != 0) {
        problem = "the program ended with status " + std::to_string(outcome.Status) + " at " +
                  std::to_string(outcome.TimeMs) + " ms";
    }
    return problem;
}

std::vector<std::uint8_t> KeyTimelineBytes(int warp, std::span<const ScheduledKey> keys) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>((warp - 1) % 10)};
    const auto& names = ScriptKeyNames();
    std::uint64_t at = 0;
    for (const ScheduledKey& key : keys) {
        const auto name = std::find(names.begin(), names.end(), KeyName(key.Key).value_or(""));
        // Seeds only: a longer wait than 16 bits hold comes out shorter.
        const std::uint64_t wait = std::min<std::uint64_t>(key.TimeMs - at, 0xFFFF);
        at += wait;
        bytes.push_back(static_cast<std::uint8_t>(name - names.begin()));
        bytes.push_back(static_cast<std::uint8_t>(wait & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(wait >> 8));
    }
    return bytes;
}
