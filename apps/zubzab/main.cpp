// zubzab: the game in a window. It takes no arguments and reads no
// settings; it runs the program from the introduction to the closing notice.

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <exception>

#include "cli/standard_streams.h"
#include "game/program.h"
#include "game/run.h"
#include "hosts/sdl/screen_view.h"
#include "hosts/sdl/stop_signals.h"
#include "hosts/sdl/window_session.h"

int main(int, char**) {
    // Descriptors 0, 1 and 2 open before anything else is: the connection
    // to the X server must not become standard output.
    OpenStandardStreams();
    // A reader of standard output that has gone makes the closing notice
    // fail to arrive, not the program fail.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGINT and SIGTERM are ours: they end the run the same way as the
    // window's close button.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const StopSignals stopSignals;

    int status = 1;
    try {
        WindowSession session;
        ProgramRun run(session.GameHost());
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
    SDL_Quit();
    return status;
}
