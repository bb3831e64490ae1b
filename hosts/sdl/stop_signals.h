// SPDX-License-Identifier: MIT
#pragma once
// The signals that ask the program to end, from the terminal (Ctrl+C,
// Ctrl+\, the terminal closed), from another program (SIGTERM, SIGUSR1, a
// timer's alarm) or from a limit (file size, CPU time), end it as the close
// button does: the recording is kept and nothing is left half-written. The
// handlers only note the signal; the window's thread looks at the note
// whenever it wakes, at least every 25 ms.
//
// Not among them: the program's own faults (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGSYS, SIGTRAP), after which nothing it holds can be
// trusted; SIGPIPE, which stays ignored, so that a reader that has gone
// fails a write instead of ending the program; and SIGKILL and SIGSTOP,
// which cannot be caught.
//
// On Windows: Ctrl+C, Ctrl+Break and the console closed
// (stop_signals_windows.cpp).

#ifndef _WIN32
#include <signal.h>

#include <vector>
#endif

class StopSignals {
public:
    // Installs the handlers; the old ones come back when this goes out of
    // scope.
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals();

    static bool Raised() { return Count() > 0; }
    // How many have come: a second one, while the end is written, says
    // that the user will not wait for it.
    static unsigned Count();
#ifndef _WIN32
    // The signals that end the run: the ones above, and the real-time ones,
    // whose default also ends the program.
    static sigset_t Set();

private:
    struct Previous {
        int Signal;
        struct sigaction Action;
    };
    std::vector<Previous> previous_;
#endif
};

// While one of these lives, this thread does not take the stop signals,
// and neither do threads started meanwhile (SDL's audio thread, say). So
// the signals land on the window's or the game's thread, never inside a
// library's thread that might not expect them.
class StopSignalsHeldBack {
public:
    StopSignalsHeldBack();
    StopSignalsHeldBack(const StopSignalsHeldBack&) = delete;
    StopSignalsHeldBack& operator=(const StopSignalsHeldBack&) = delete;
    ~StopSignalsHeldBack();

#ifndef _WIN32
private:
    sigset_t previous_;
#endif
};
