// SPDX-License-Identifier: MIT
#include "apps/zubzab-sim/level_check.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/quoted.h"
#include "cli/standard_streams.h"
#include "game/play/attempt.h"
#include "game/play/levels.h"
#include "game/registration.h"
#include "game/state.h"
#include "game/title.h"
#include "hosts/headless/headless_run.h"
#include "hosts/headless/level_search.h"
#include "services/assets/level_pack.h"
#include "services/builtin_assets.h"

namespace {

using Clock = std::chrono::steady_clock;
using Screen = std::array<std::uint8_t, ScreenWidth * ScreenHeight>;

// Checks a level pack by playing it. Each level is first drawn in a headless run of its own and
// its pixels and obstacle numbers are looked over for plain flaws, then the level search plays it
// from the keys that brought the game this far. The keys that clear a level become the start of
// the next level's search; the first level not cleared breaks that chain for good, and later ones
// are played in games of their own. The report grows on standard output as a key file with the
// verdicts as comments, while warnings and progress go to standard error.
struct Warning {
    int Line = 0;
    std::string Text;
};

// The level as the first attempt at it after the title draws it.
Screen DrawnLevel(const LevelPack& pack, int level) {
    // A fresh run for each level, apart from the search's runs, so looking at the drawing uses up
    // none of the search's play.
    HeadlessRun run({.Program = {.Levels = &pack, .FirstLevel = level}});
    Screen screen{};
    run.Run([&] {
        RegisterGraphics();
        DrawTitleScreen();
        Game.Level = static_cast<std::int16_t>(level);
        SetUpAttempt();
        DrawLevel();
        // Copied out here because `run`, and the hardware with it, is gone once this function
        // returns.
        screen = run.Hardware().Pixels;
    });
    return screen;
}

// What makes a level plainly unplayable, before any play.
std::vector<Warning> WarningsOf(const LevelPack& pack, int level) {
    // Levels count from 1 and the vector from 0: level 1 is Levels[0]. The index is not checked,
    // so `level` must lie between 1 and the pack's size.
    const Level& drawn = pack.Levels[static_cast<std::size_t>(level - 1)];
    const Screen screen = DrawnLevel(pack, level);
    // Pixels lie row by row, so (x, y) is at y * ScreenWidth + x, and whatever is not colour 0
    // counts as wall. Coordinates must be on the screen.
    const auto solid = [&](int x, int y) { return screen[static_cast<std::size_t>(y * ScreenWidth + x)] != 0; };
    std::vector<Warning> warnings;

    // The ball leaves where its probe above finds the inner top wall's
    // rows (4..6) open, over the columns it can reach.
    bool open = false;
    // One column with rows 4, 5 and 6 all clear is enough, and ends the loop; a column clear in
    // only two of them does not count.
    for (int x = 7; x <= 313 && !open; ++x) open = !solid(x, 4) && !solid(x, 5) && !solid(x, 6);
    if (!open) warnings.push_back({drawn.Line, "no goal gap: the top walls are closed"});

    bool inside = false;
    // The ball is taken as a square of 4 by 4 pixels from its start; a single wall pixel among the
    // 16 brings the warning.
    for (int y = StartBallY; y < StartBallY + 4; ++y)
        for (int x = StartBallX; x < StartBallX + 4; ++x) inside = inside || solid(x, y);
    if (inside) {
        warnings.push_back({drawn.Line, "the ball's start (" + std::to_string(StartBallX) + ", " +
                                            std::to_string(StartBallY) + ") is inside a wall"});
    }

    for (const LevelOperation& operation : drawn.Operations) {
        if (operation.Word != LevelWord::Obstacle) continue;
        // Numbers[1] to Numbers[3] are the least x, the greatest x and the starting x. Both ends
        // belong to the range: with 50..90 a start at 90 passes and one at 91 is warned of.
        const int minX = operation.Numbers[1], maxX = operation.Numbers[2], x = operation.Numbers[3];
        const std::string range = std::to_string(minX) + ".." + std::to_string(maxX);
        // Tested first, since no start can lie in an empty range such as 90..50: the obstacle then
        // gets one warning, not two.
        if (minX > maxX) {
            warnings.push_back({operation.Line, "the obstacle's range " + range + " is empty"});
        } else if (x < minX || x > maxX) {
            warnings.push_back({operation.Line, "the obstacle starts at " + std::to_string(x) + ", outside its range " + range});
        }
    }
    return warnings;
}

std::string WallSeconds(Clock::duration took) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(took).count());
    return text;
}

// The line on standard error that shows the search as it goes: rewritten
// in place on a terminal; elsewhere only the last word of each level.
class Progress {
public:
    // Descriptor 2 is standard error, where the line is written; standard output may well be sent
    // to a file meanwhile.
    Progress() : terminal_(StreamIsTerminal(2)) {}

    void Searching(int level, int last, const LevelSearchProgress& progress, std::uint64_t boundMs) {
        if (!terminal_) return;
        const Clock::time_point now = Clock::now();
        // The search may report far more often than anyone can read; at most ten lines a second
        // are drawn.
        if (now - shown_ < std::chrono::milliseconds(100)) return;
        shown_ = now;
        Show("level " + std::to_string(level) + " of " + std::to_string(last) + ": " +
             std::to_string(progress.WaysFollowed) + " ways of the ball followed, " +
             std::to_string(progress.WaysWaiting) + " waiting, " + std::to_string(progress.Runs) + " runs, " +
             PlayTimeText(progress.PlayedMs) + " of play of " + PlayTimeText(boundMs));
    }

    void Done(const std::string& line) {
        // Blanks the progress text and returns to the first column, so that no tail of it shows
        // behind the final line.
        if (terminal_) Show("");
        std::cerr << "zubzab-sim: " << line << std::endl;
        // The final line ended with a newline, so the next Show has nothing on its own row to
        // cover.
        width_ = 0;
    }

private:
    void Show(const std::string& line) {
        std::string text = "\r" + line;
        // A shorter line must cover the end of the longer one before it. After 10 characters, a
        // line of 7 is followed by 3 spaces, then written again from the first column so that the
        // cursor rests at its end.
        if (line.size() < width_) text += std::string(width_ - line.size(), ' ') + "\r" + line;
        width_ = line.size();
        std::cerr << (line.empty() ? text + "\r" : text) << std::flush;
    }

    bool terminal_;
    Clock::time_point shown_{};
    std::size_t width_ = 0;
};

std::string KeyLines(const std::vector<ScheduledKey>& keys, std::size_t from, std::string_view prefix) {
    std::string text;
    // Starting at or past the end gives an empty text. A key that has no written form appears as
    // "?".
    for (std::size_t i = from; i < keys.size(); ++i) text += std::string(prefix) + KeyItemText(keys[i]).value_or("?") + "\n";
    return text;
}

}  // namespace

int CheckLevels(const LevelCheckOptions& options) {
    const std::string where = Escaped(options.PackPath, 200);
    LevelPackFile file = ReadLevelPackFile(options.PackPath);
    for (const std::string& error : file.Errors) std::cerr << "zubzab-sim: --check-levels " << Quoted(options.PackPath) << ": " << error << '\n';
    // Nothing has gone to standard output yet, so a refused pack leaves no half-made key file
    // there.
    if (!file.Pack) return BadLevelPack;
    // The ten levels' own text is the ten levels: their key files name no pack.
    const bool builtIn = file.Pack->Sha256 == BuiltInLevelPack().Sha256;
    // `pack` may point into `file`, which therefore has to live until the last level is played.
    const LevelPack* pack = builtIn ? &BuiltInLevelPack() : &*file.Pack;
    std::optional<RecordedPack> named;
    if (!builtIn) named = RecordedPack{pack->Name, pack->Sha256};
    const int last = static_cast<int>(pack->Levels.size());
    // Possible only now that the pack is read: the option parser lets through any level from 1 to
    // 99.
    if (options.FromLevel > last) {
        std::cerr << "zubzab-sim: --warp: the pack " << where << " has " << last << " levels, not "
                  << options.FromLevel << '\n';
        return BadLevelPack;
    }

    std::ostringstream heading;
    heading << "# zubzab-sim --check-levels " << where << ": the pack " << Quoted(pack->Name) << ", levels "
            << options.FromLevel << " to " << last << " played in one game\n";
    if (options.FromLevel > 1) heading << "# (zubzab-sim --warp " << options.FromLevel << ")\n";
    if (named) heading << RecordedPackLine(*named) << "\n";
    // The title's keys open the one game, so they are printed once here and left out of each
    // level's part below.
    std::cout << heading.str() << KeyLines(TitleKeys(), 0, "") << std::flush;

    Progress progress;
    std::vector<ScheduledKey> game = TitleKeys();  // the one game, while every level is cleared
    bool chained = true;
    int notCleared = 0;
    for (int level = options.FromLevel; level <= last; ++level) {
        const int line = pack->Levels[static_cast<std::size_t>(level - 1)].Line;
        const std::string name = "level " + std::to_string(level) + " (line " + std::to_string(line) + ")";
        std::string report;
        // A warning does not spare the level its search: the verdict still comes from play.
        for (const Warning& warning : WarningsOf(*pack, level)) {
            std::cerr << "zubzab-sim: " << where << ":" << warning.Line << ": level " << level << ": warning: "
                      << warning.Text << '\n';
            report += "# " + name + ": warning at line " + std::to_string(warning.Line) + ": " + warning.Text + "\n";
        }

        // After a level not cleared the game cannot go on: each level after
        // it is played in a game of its own that starts there.
        const std::vector<ScheduledKey> keys = chained ? game : TitleKeys();
        const Clock::time_point began = Clock::now();
        // A chained search keeps the game's own first level. From level 3, level 5 is searched
        // with FirstLevel 3 and the keys that cleared 3 and 4; once the chain is broken, with
        // FirstLevel 5 and the title's keys alone.
        const LevelSearchResult found = SearchLevel(
            {.Level = level,
             .Program = {.Levels = pack, .FirstLevel = chained ? options.FromLevel : level},
             .Keys = keys,
             .BoundMs = options.BoundMs},
            [&](const LevelSearchProgress& now) { progress.Searching(level, last, now, options.BoundMs); });
        const Clock::duration took = Clock::now() - began;

        const std::string verdict = LevelSearchVerdict(found, options.BoundMs);
        if (found.Cleared() && chained) {
            // Only the new keys are printed, which relies on found.Keys beginning with the keys
            // passed in: given 40 and getting back 55, it prints those at 40 to 54.
            report += "# " + name + ": " + verdict + "\n" + KeyLines(found.Keys, keys.size(), "");
            game = found.Keys;
        } else if (found.Cleared()) {
            // These keys belong to another game, so all of them are printed, each behind a # that
            // keeps them out of a replay of the main one.
            report += "# " + name + ": " + verdict + ", in a game that starts there (zubzab-sim --warp " +
                      std::to_string(level) + "):\n" + KeyLines(found.Keys, 0, "#   ");
        } else {
            report += "# " + name + ": " + verdict + "\n";
            // Never set back: without a clear of this level, no keys lead the one game to the
            // next.
            chained = false;
            ++notCleared;
        }
        std::cout << report << std::flush;
        progress.Done(where + ": level " + std::to_string(level) + " of " + std::to_string(last) + ": " + verdict +
                      "; searched for " + WallSeconds(took) + ", " + std::to_string(found.Effort.WaysFollowed) +
                      " ways followed in " + std::to_string(found.Effort.Runs) + " runs and " +
                      std::to_string(found.Effort.Rehearsals) + " rehearsals at the paddle");
    }

    const std::string summary = notCleared == 0 ? "every level cleared"
                                                : std::to_string(notCleared) + " of " +
                                                      std::to_string(last - options.FromLevel + 1) +
                                                      " levels not cleared";
    std::cout << "# " << summary << "\n" << std::flush;
    // A stream that has failed stays failed, so this one test also catches a write lost at an
    // earlier level. The status is then 1 even if every level was cleared.
    if (!std::cout) {
        std::cerr << "zubzab-sim: --check-levels: cannot write the report to standard output\n";
        return SomeLevelNotCleared;
    }
    return notCleared == 0 ? EveryLevelCleared : SomeLevelNotCleared;
}
