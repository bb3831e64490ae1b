#pragma once
// Ctrl+C in the terminal and SIGTERM end the program at once (on Windows:
// Ctrl+C, Ctrl+Break and the console closed, see stop_signals_windows.cpp). The handlers
// only note the signal; the window's thread looks at the note whenever it
// wakes, at least every 25 ms, and ends the run as the close button does.

#ifndef _WIN32
#include <signal.h>
#endif

class StopSignals {
public:
    // Installs the handlers for SIGINT and SIGTERM; the old ones come back
    // when this goes out of scope.
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals();

    static bool Raised();
};

// While one of these lives, this thread does not take SIGINT and SIGTERM,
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
