// SPDX-License-Identifier: MIT
// The level pack parser under bytes from the fuzzer, and whatever it
// accepts drawn, level by level, as the game draws it.

#include "fuzz/fuzz_targets.h"
#include "game/play/attempt.h"
#include "game/play/levels.h"
#include "game/registration.h"
#include "game/state.h"
#include "hosts/headless/headless_run.h"
#include "services/assets/level_pack.h"
#include "services/graphics.h"
#include "services/service_scope.h"
#include "tools/soak/invariants.h"

namespace {

// Hands the fuzzer's bytes to ParseLevelPack and checks the result in stages: the shape of the
// answer, each error's text and position, the bounds of an accepted pack, and last the drawing of
// its levels on a headless run. The first stage that finds a problem returns it as text, so levels
// are drawn only from a pack whose bounds held.
bool Printable(std::string_view text) {
    for (const char c : text) {
        // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
        // 0x7E).
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// Gives only a fragment, such as "0 levels" for a pack without any; FuzzLevelPack puts the lead-in
// before it.
std::optional<std::string> BrokenBound(const LevelPack& pack) {
    using namespace level_pack;
    if (pack.Name.empty() || pack.Name.size() > MaxNameLength) return "a name of " + std::to_string(pack.Name.size());
    if (pack.Levels.empty() || pack.Levels.size() > MaxLevels) return std::to_string(pack.Levels.size()) + " levels";
    for (const Level& level : pack.Levels) {
        if (level.Operations.size() > MaxOperations) return std::to_string(level.Operations.size()) + " operations";
        std::size_t obstacles = 0;
        for (const LevelOperation& op : level.Operations) {
            obstacles += op.Word == LevelWord::Obstacle;
            for (const std::int16_t n : op.Numbers) {
                if (n < MinNumber || n > MaxNumber) return "the number " + std::to_string(n);
            }
            if (op.Text.size() > MaxTextLength || !Printable(op.Text)) return "a text beyond its bounds";
        }
        // The limit is per level, so the count starts again at 0 for each.
        if (obstacles > MaxObstacles) return std::to_string(obstacles) + " obstacles";
    }
    return std::nullopt;
}

// Every level on a fresh attempt's screen, as the game draws it.
std::optional<std::string> DrawEveryLevel(const LevelPack& pack) {
    // The run is given the pack's address, not a copy made here, so the pack must stay alive until
    // Run returns.
    HeadlessRun run({.Program = {.Levels = &pack}});
    std::optional<std::string> problem;
    run.Run([&] {
        RegisterGraphics();
        InitGraph(CGA, CGAC1, "");
        SetTextStyle(SmallFont, HorizDir, 4);
        for (std::size_t i = 0; i < pack.Levels.size() && !problem; ++i) {
            // Levels count from 1: index 0 is drawn as level 1.
            Game.Level = static_cast<std::int16_t>(i + 1);
            SetUpAttempt();
            DrawLevel();
            if (Game.ObstacleCount < 0 || Game.ObstacleCount > 2) problem = "ObstacleCount " + std::to_string(Game.ObstacleCount);
            if (auto broken = BrokenMachineInvariant(TheMachine())) problem = "level " + std::to_string(i + 1) + ": " + *broken;
        }
    });
    return problem;
}

}  // namespace

std::optional<std::string> FuzzLevelPack(std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    const ParsedLevelPack parsed = ParseLevelPack(text);
    // True when both sides agree: a pack with errors (true, true) or no pack and no errors (false,
    // false).
    if (parsed.Pack.has_value() == !parsed.Errors.empty()) return "a pack with errors, or neither";
    if (parsed.Errors.size() > level_pack::MaxErrorsListed + 1) return std::to_string(parsed.Errors.size()) + " errors listed";
    for (const LevelPackError& error : parsed.Errors) {
        const std::string shown = LevelPackErrorText(error);
        if (shown.size() > 400 || !Printable(shown)) return "an error too long or not printable: " + shown.substr(0, 80);
        // A text of n bytes has at most n + 1 lines: three newlines make four. Negative lines are
        // caught before the cast would make them huge.
        if (error.Line < 0 || error.Column < 0 || static_cast<std::size_t>(error.Line) > text.size() + 1) {
            return "an error at line " + std::to_string(error.Line) + ", column " + std::to_string(error.Column);
        }
    }
    // A refusal whose errors passed the checks above is a good result.
    if (!parsed.Pack) return std::nullopt;
    if (auto broken = BrokenBound(*parsed.Pack)) return "a pack beyond its bounds: " + *broken;
    return DrawEveryLevel(*parsed.Pack);
}
