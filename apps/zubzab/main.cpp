// SPDX-License-Identifier: MIT
// zubzab: the game in a window, from the introduction to the closing
// notice. The game reads no command line; the window's own options record
// a session's keys or play a recording back.

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "apps/zubzab/window_options.h"
#include "cli/arguments.h"
#include "cli/quoted.h"
#include "cli/standard_streams.h"
#include "game/program.h"
#include "game/run.h"
#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/stop_signals.h"
#include "hosts/sdl/window_session.h"
#include "hosts/sdl/window_view.h"

namespace {

constexpr int BadArguments = 2;
constexpr int OutputFailed = 1;

// --help and --version are outputs like any other: one that does not
// arrive is a failure, to a closed standard output as much as to a full disk.
int Show(const std::string& text, bool outputWasClosed) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    if (outputWasClosed || !written) {
        std::fputs("zubzab: cannot write to standard output\n", stderr);
        return OutputFailed;
    }
    return 0;
}

// How a recording names the levels played (`pack`; none: the ten, which
// are named by none).
std::optional<RecordedPack> PackNamedInRecordings(const std::optional<LevelPack>& pack) {
    if (!pack) return std::nullopt;
    return RecordedPack{pack->Name, pack->Sha256};
}

// The pack of --levels into `pack` (left empty for the ten), checked with
// the replay's pack; false when refused, every reason said.
bool ReadLevels(const WindowOptions& options, std::optional<LevelPack>& pack) {
    if (!options.LevelsPath.empty()) {
        LevelPackFile file = ReadLevelPackFile(options.LevelsPath);
        for (const std::string& error : file.Errors) {
            std::fprintf(stderr, "zubzab: --levels %s: %s\n", Quoted(options.LevelsPath).c_str(), error.c_str());
        }
        if (!file.Pack) return false;
        // The ten levels' own text is the ten levels, recordings and all.
        if (file.Pack->Sha256 != BuiltInLevelPack().Sha256) pack = std::move(file.Pack);
    }
    if (!options.ReplayPath.empty()) {
        if (auto problem = RecordedPackProblem(options.ReplayPack, PackNamedInRecordings(pack))) {
            std::fprintf(stderr, "zubzab: --replay %s: %s\n", Quoted(options.ReplayPath).c_str(), problem->c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Descriptors 0, 1 and 2 open before anything else is: the connection
    // to the X server must not become standard output.
    const ClosedStreams closed = OpenStandardStreams();
#ifdef SIGPIPE
    // A reader of standard output that has gone makes the closing notice
    // fail to arrive, not the program fail.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    // A limit on file sizes fails the write that meets it, the recording's
    // first block among them, and does not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    ParsedWindowCommandLine parsed = ParseWindowCommandLine(ProgramArguments(argc, argv));
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "zubzab: %s (see zubzab --help)\n", parsed.Error.c_str());
        return BadArguments;
    }
    if (parsed.Options.Help) return Show(WindowUsage, closed.Output);
    if (parsed.Options.Version) return Show(WindowVersionText(), closed.Output);

    std::optional<LevelPack> pack;
    if (!ReadLevels(parsed.Options, pack)) return BadArguments;
    // SIGINT and SIGTERM are ours: they end the run the same way as the
    // window's close button.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const StopSignals stopSignals;

    int status = 1;
    try {
        SessionSettings settings{.Record = std::move(parsed.Options.Record), .Pack = PackNamedInRecordings(pack)};
        if (!parsed.Options.ReplayPath.empty()) settings.Replay = parsed.Options.Replay;
        WindowSession session(std::move(settings));
        ProgramRun run(session.GameHost(), {.Levels = pack ? &*pack : &BuiltInLevelPack()});
        status = session.Run(run.Hardware(), [] { RunProgram(); });
    } catch (const DisplayUnavailable& failure) {
        std::fprintf(stderr,
                     "zubzab: no display to show the game on (%s).\n"
                     "zubzab runs in a window on a graphical desktop; check that DISPLAY "
                     "(or WAYLAND_DISPLAY) is set.\n",
                     failure.what());
        status = 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zubzab: %s\n", failure.what());
        status = 1;
    }
    // SDL_Quit would wait for a sound card left inside a call for ever.
    if (!SpeakerOutput::SoundLeftBehind()) SDL_Quit();
    return status;
}
