// SPDX-License-Identifier: MIT
// zubzab-sim: the whole program in virtual time, driven by a key script,
// with screenshots, a ball trace, a sound log, a WAV file and a text log.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "apps/zubzab-sim/ball_trace.h"
#include "apps/zubzab-sim/level_check.h"
#include "apps/zubzab-sim/run_outputs.h"
#include "apps/zubzab-sim/sim_options.h"
#include "cli/arguments.h"
#include "cli/part_files.h"
#include "cli/quoted.h"
#include "cli/standard_streams.h"
#include "game/run.h"
#include "game/state.h"
#include "hosts/headless/headless_run.h"
#include "machine/frame.h"

namespace {

constexpr int BadArguments = 2;
constexpr int OutputFailed = 1;

void Complain(const std::string& message) { std::cerr << "zubzab-sim: " << message << '\n'; }

// The help and the version are outputs like any other: one that does not
// arrive is a failure, to a closed standard output as much as to a full disk.
int Show(const char* text, const std::string& what, bool outputWasClosed) {
    std::cout << text << std::flush;
    if (outputWasClosed || !std::cout) {
        Complain("cannot write the " + what + " to standard output");
        return OutputFailed;
    }
    return 0;
}

// The pack of --levels into `pack` (left empty for the ten levels), read
// and checked with the warp and the key files' packs before anything
// runs. False when it is refused, every reason said.
bool ReadLevels(const SimOptions& options, std::optional<LevelPack>& pack) {
    const std::string option = "--levels " + Quoted(options.LevelsPath);
    if (!options.LevelsPath.empty()) {
        LevelPackFile file = ReadLevelPackFile(options.LevelsPath);
        for (const std::string& error : file.Errors) Complain(option + ": " + error);
        if (!file.Pack) return false;
        // The ten levels' own text is the ten levels, recordings and all.
        if (file.Pack->Sha256 != BuiltInLevelPack().Sha256) pack = std::move(file.Pack);
    }
    const LevelPack* levels = pack ? &*pack : &BuiltInLevelPack();
    const int count = static_cast<int>(levels->Levels.size());
    bool good = true;
    if (options.Warp > count) {
        Complain("--warp: the level " + Quoted(std::to_string(options.Warp)) + " is not a number from 1 to " +
                 std::to_string(count) + (options.LevelsPath.empty() ? "" : ", the levels of " + option));
        good = false;
    }
    std::optional<RecordedPack> playing;
    if (pack) playing = RecordedPack{pack->Name, pack->Sha256};
    for (std::size_t i = 0; i < options.KeyFiles.size(); ++i) {
        if (auto problem = RecordedPackProblem(options.KeyFilePacks[i], playing)) {
            Complain("--keys-file " + Quoted(options.KeyFiles[i]) + ": " + *problem);
            good = false;
        }
    }
    return good;
}

std::string EndLine(const RunOutcome& outcome) {
    const std::string at = " at " + std::to_string(outcome.TimeMs) + " ms";
    switch (outcome.End) {
        case RunEnd::ProgramEnded: return "program ended with status " + std::to_string(outcome.Status) + at;
        case RunEnd::UntilReached: return "--until reached" + at;
        case RunEnd::OutOfKeys: return "waiting for a key with none left" + at;
        case RunEnd::Stopped: return "stopped" + at;
        case RunEnd::Failed: return "the program failed: " + outcome.Failure + at;
    }
    return "ended" + at;
}

}  // namespace

int main(int argc, char** argv) {
    const ClosedStreams closed = OpenStandardStreams();
#ifdef SIGPIPE
    // An output whose reader has gone is a failed write, not the end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Ended from outside (^C, a hang-up, a limit), a run leaves every file
    // as it was, and no part file beside it.
    RemovePartFilesOnSignals();

    const std::vector<std::string> args = ProgramArguments(argc, argv);
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.Error.empty()) {
        Complain(parsed.Error + " (see zubzab-sim --help)");
        return BadArguments;
    }
    const SimOptions& options = parsed.Options;
    if (options.Help) return Show(SimUsage, "help", closed.Output);
    if (options.Version) return Show(SimVersionText, "version", closed.Output);
    if (!options.CheckLevelsPath.empty()) {
        if (!options.Keys.empty() || !options.Shots.empty() || !options.TracePath.empty() ||
            !options.SoundLogPath.empty() || !options.WavPath.empty() || !options.TextLogPath.empty() || !options.LevelsPath.empty()) {
            Complain("--check-levels plays by itself: of the other options it takes only --until and --warp");
            return BadArguments;
        }
        return CheckLevels({.PackPath = options.CheckLevelsPath, .BoundMs = options.UntilMs, .FromLevel = options.Warp});
    }
    std::optional<LevelPack> pack;
    if (!ReadLevels(options, pack)) return BadArguments;
    if (auto problem = RunOutputs::Check(options)) {
        Complain(*problem);
        return BadArguments;
    }
    RunOutputs outputs;
    if (!outputs.Open(options)) {
        for (const std::string& problem : outputs.Problems()) Complain(problem);
        return BadArguments;
    }

    HeadlessRun run({.Keys = options.Keys,
                     .UntilMs = options.UntilMs,
                     .ToneSink = [&outputs](std::uint64_t ms, const SpeakerState& tone) { outputs.ToneChanged(ms, tone); },
                     .Program = {.Levels = pack ? &*pack : &BuiltInLevelPack(), .FirstLevel = options.Warp}});

    std::vector<bool> shotTaken(options.Shots.size(), false);
    for (std::size_t i = 0; i < options.Shots.size(); ++i) {
        run.AtTime(options.Shots[i].TimeMs, [&, i](const Frame& frame) {
            shotTaken[i] = true;
            outputs.Shoot(options.Shots[i].File, frame);
        });
    }
    if (outputs.Tracing()) run.OnBallStep([&] { outputs.TraceLine(BallTraceLine(run.Now(), Game)); });

    const RunOutcome outcome = run.Run();
    if (outcome.End == RunEnd::Failed) {
        // Nothing is put in place: every file stays as it was.
        Complain(EndLine(outcome));
        return OutputFailed;
    }
    outputs.WriteRunRecords(run);
    // A shot never taken is an output missing: nothing is put in place.
    bool complete = true;
    for (std::size_t i = 0; i < options.Shots.size(); ++i) {
        if (!shotTaken[i]) {
            Complain("no shot " + Quoted(options.Shots[i].File) + ": the run ended before " +
                     std::to_string(options.Shots[i].TimeMs) + " ms");
            complete = false;
        }
    }
    const bool written = complete && outputs.CommitAll();
    for (const std::string& problem : outputs.Problems()) Complain(problem);
    if (!written && outputs.Placed().empty()) Complain("no file was put in place: those that were there are as they were");
    for (const std::string& placed : outputs.Placed()) {
        if (!written) Complain(Quoted(placed) + " was put in place before the failure");
    }
    Complain(EndLine(outcome));
    if (!written) return OutputFailed;
    // The program's own status when it ended; a run stopped from outside
    // (the time limit, the script run dry) is not a failure.
    return outcome.End == RunEnd::ProgramEnded ? outcome.Status : 0;
}
