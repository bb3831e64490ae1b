#pragma once
// Ctrl+C in the terminal and SIGTERM end the program at once. The handlers
// only note the signal; the host looks at the note in every wait, which is
// never longer than a few milliseconds, and ends the run from there.

#include <signal.h>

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
// the signals always reach the game's thread, whose waits they cut short.
class StopSignalsHeldBack {
public:
    StopSignalsHeldBack();
    StopSignalsHeldBack(const StopSignalsHeldBack&) = delete;
    StopSignalsHeldBack& operator=(const StopSignalsHeldBack&) = delete;
    ~StopSignalsHeldBack();

private:
    sigset_t previous_;
};
