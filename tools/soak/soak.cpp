// SPDX-License-Identifier: MIT
// zubzab-soak: the whole program for hours of virtual time with random keys,
// over every level, checking the game's invariants after every ball step
// and every virtual second, and the process's memory as it goes.
//
//   zubzab-soak [--seed N] [--hours H | --minutes M] [--slot-minutes S]
//               [--hang-seconds N] [--keys-dir DIR] [--openings DIR|none] [--progress]
//
// Exit status 0 when nothing was wrong, 1 on any violation (each named with
// its seed, run and virtual time, and a zubzab-sim command that replays
// it), 2 on bad arguments, 3 on a hang (no progress of the virtual clock
// for --hang-seconds of real time).

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/key_script.h"
#include "tools/soak/soak_run.h"

namespace {

// Turns the command line into a SoakOptions, hands it to RunSoak and prints the report that comes
// back. Arguments are all read before the values that depend on them are settled: the slot length
// needs the final total, and the openings are loaded only once their directory is known. A bad
// argument ends the program through BadArgument before any run starts, and a finished soak takes
// its exit status from the number of violations.
constexpr std::string_view Usage =
    "usage: zubzab-soak [--seed N] [--hours H | --minutes M] [--slot-minutes S]\n"
    "                   [--hang-seconds N] [--keys-dir DIR] [--openings DIR|none] [--progress]\n"
    "  --seed N          the random keys' seed (default 1)\n"
    "  --hours H         virtual time to run in all (default: 30 minutes)\n"
    "  --minutes M       the same in minutes\n"
    "  --slot-minutes S  the program starts at levels 1..10 in turn, S virtual minutes each\n"
    "                    (default: a tenth of the total, at most 5)\n"
    "  --hang-seconds N  real seconds without progress that count as a hang (default 60)\n"
    "  --keys-dir DIR    where the key script of a failing run is written (default .)\n"
    "  --openings DIR    key scripts clear-level-N.keys that clear level N by play: every other\n"
    "                    run from level N opens with one (default: the test fixtures; none: no openings)\n"
    "  --progress        a line per slot on standard error\n";

// Both bounds are allowed. from_chars accepts no sign or leading space for an unsigned type and
// reports empty or overflowing text as an error. It stops quietly at the first character that is
// no digit, so "5x" is caught only by comparing the end pointer.
std::optional<std::uint64_t> Number(std::string_view text, std::uint64_t low, std::uint64_t high) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// Returns the exit status so that main can report and leave in one statement.
int BadArgument(const std::string& message) {
    std::cerr << "zubzab-soak: " << message << "\n" << Usage;
    return 2;
}

// Reads DIR/clear-level-N.keys for the levels that have one.
std::optional<std::string> ReadOpenings(const std::filesystem::path& dir, SoakOptions& options) {
    // A returned string is the error message; nullopt means that loading went well, even if no
    // file was found.
    for (int level = 1; level <= 10; ++level) {
        const auto file = dir / ("clear-level-" + std::to_string(level) + ".keys");
        std::ifstream in(file, std::ios::binary);
        // A level without a script is no error: its entry stays as it was.
        if (!in) continue;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<ScheduledKey> keys;
        // The parsed keys are thrown away. Parsing here only proves the script valid before the
        // soak starts; the text itself is what is kept.
        if (const auto error = ParseKeyFile(text, keys)) return file.string() + ": " + *error;
        // Indexed by the level number itself, so level 1 goes to entry 1, not 0.
        options.Openings[static_cast<std::size_t>(level)] = std::move(text);
    }
    return std::nullopt;
}

double Mib(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void PrintReport(const SoakOptions& options, const SoakReport& report) {
    // printf's %llu needs exactly unsigned long long, and std::uint64_t is a different type on
    // some platforms.
    const auto u = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
    std::printf("zubzab-soak: seed %llu, slots of %llu virtual minutes, levels 1..10 in turn\n", u(options.Seed),
                u(options.SlotMs / 60000));
    std::printf("virtual time      %.3f h (%llu ms)\n", static_cast<double>(report.VirtualMs) / 3.6e6, u(report.VirtualMs));
    // The factor is virtual seconds per real second: 1,800,000 ms run in 60 s prints 30x. A zero
    // real time prints 0x instead of dividing by it.
    std::printf("real time         %.1f s (%.0fx real time)\n", report.RealSeconds,
                report.RealSeconds > 0 ? static_cast<double>(report.VirtualMs) / 1000.0 / report.RealSeconds : 0.0);
    std::printf("ball steps        %llu\n", u(report.BallSteps));
    std::printf("runs              %llu (%llu ended by the program: ESC at the first prompt or on the title; "
                "%llu opened with a script that clears the level)\n",
                u(report.Runs), u(report.RunsEndedByProgram), u(report.RunsOpenedByScript));
    // The total is summed from the three outcomes here, so a new kind of ending must be added to
    // it as well.
    std::printf("games finished    %llu (won %llu, lost %llu, abandoned with ESC %llu)\n",
                u(report.GamesWon + report.GamesLost + report.GamesAbandoned), u(report.GamesWon),
                u(report.GamesLost), u(report.GamesAbandoned));
    // Level 11 is reached only by clearing level 10, hence the note beside it.
    std::printf("highest level     %d%s\n", report.HighestLevel, report.HighestLevel == 11 ? " (level 10 cleared)" : "");
    std::printf("ball steps/level ");
    for (int level = 1; level <= 10; ++level) std::printf(" %d:%llu", level, u(report.StepsOnLevel[static_cast<std::size_t>(level)]));
    std::printf("\nlevels cleared   ");
    for (int level = 1; level <= 10; ++level) std::printf(" %d:%llu", level, u(report.ClearsOfLevel[static_cast<std::size_t>(level)]));
    std::printf("\ninvariant checks  %llu after ball steps, %llu timed\n", u(report.StepChecks), u(report.TimedChecks));
    std::printf("resident memory   start %.1f MiB, peak %.1f MiB, end %.1f MiB\n", Mib(report.ResidentStart),
                Mib(report.ResidentPeak), Mib(report.ResidentEnd));
    std::printf("violations        %llu\n", u(report.ViolationCount));
    // Lists the recorded violations, while the exit status goes by ViolationCount.
    for (const Violation& violation : report.Violations) {
        std::printf("  %s\n    replay: %s\n", violation.What.c_str(), violation.Replay.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    SoakOptions options;
    // Stays empty unless the option is given, so that the default can be worked out from the total
    // after all arguments are read.
    std::optional<std::uint64_t> slotMinutes;
    std::string openings = std::string(ZUBZAB_SOURCE_DIR) + "/tests/fixtures";
    // Tells a directory the user asked for, which must exist, from the built-in one, which may be
    // missing.
    bool openingsGiven = false;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (arg == "--progress") {
            options.Progress = true;
            continue;
        }
        // Checking the name before taking a value keeps an unknown argument from being reported as
        // a missing value. An option that takes a value must be listed here and also have a branch
        // below.
        constexpr std::string_view withValue[] = {"--seed", "--hours", "--minutes", "--slot-minutes",
                                                  "--hang-seconds", "--keys-dir", "--openings"};
        if (std::find(std::begin(withValue), std::end(withValue), arg) == std::end(withValue)) {
            return BadArgument("unknown argument \"" + std::string(arg) + "\"");
        }
        if (i + 1 >= args.size()) return BadArgument("missing value after " + std::string(arg));
        const std::string_view value = args[++i];
        // Reports the current option and value, and yields the status for main to return.
        const auto bad = [&] { return BadArgument("bad value \"" + std::string(value) + "\" for " + std::string(arg)); };
        if (arg == "--seed") {
            const auto seed = Number(value, 0, UINT64_MAX);
            if (!seed) return bad();
            options.Seed = *seed;
        } else if (arg == "--hours") {
            const auto hours = Number(value, 1, 10'000);
            if (!hours) return bad();
            // Shares TotalMs with --minutes, so the later of the two on the command line wins. The
            // largest value, 10,000 hours, is 36,000,000,000 ms and needs more than 32 bits.
            options.TotalMs = *hours * 3'600'000;
        } else if (arg == "--minutes") {
            const auto minutes = Number(value, 1, 600'000);
            if (!minutes) return bad();
            options.TotalMs = *minutes * 60'000;
        } else if (arg == "--slot-minutes") {
            slotMinutes = Number(value, 1, 600'000);
            if (!slotMinutes) return bad();
        } else if (arg == "--hang-seconds") {
            const auto seconds = Number(value, 1, 86'400);
            if (!seconds) return bad();
            options.HangSeconds = static_cast<unsigned>(*seconds);
        } else if (arg == "--openings") {
            // An empty string means no openings from here on, and skips both the directory check
            // and the loading.
            openings = value == "none" ? std::string() : std::string(value);
            openingsGiven = true;
        } else {
            // Only --keys-dir is left among the names accepted above.
            options.KeysDir = std::string(value);
        }
    }
    // Without --slot-minutes a slot is a tenth of the total, held between 1 and 5 minutes: 30
    // minutes give 3, 5 minutes give 1 instead of a half, and 2 hours give 5 instead of 12. A
    // given value is not held to those limits.
    options.SlotMs = slotMinutes ? *slotMinutes * 60'000 : std::clamp<std::uint64_t>(options.TotalMs / 10, 60'000, 5 * 60'000);

    if (!openings.empty()) {
        // The built-in default may be gone when the program has been moved.
        if (!std::filesystem::is_directory(openings)) {
            if (openingsGiven) return BadArgument("--openings: no directory " + openings);
            openings.clear();
        }
    }
    if (!openings.empty()) {
        // Must come before RunSoak, which receives the scripts inside options. One script that
        // does not parse stops the program, even when it comes from the default directory.
        if (const auto error = ReadOpenings(openings, options)) return BadArgument("--openings: " + *error);
    }

    const SoakReport report = RunSoak(options);
    PrintReport(options, report);
    return report.ViolationCount == 0 ? 0 : 1;
}
