// SPDX-License-Identifier: MIT
#include "hosts/sdl/stop_signals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>

namespace {

// Lock-free, so that a handler may count.
std::atomic<unsigned> raised{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

extern "C" void NoteStopSignal(int) { raised.fetch_add(1); }

// Those whose default ends the program, less the faults and SIGPIPE.
constexpr int NamedStops[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,   SIGUSR2,   SIGALRM, SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGSTKFLT, SIGPWR};

}  // namespace

sigset_t StopSignals::Set() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : NamedStops) sigaddset(&stops, signal);
    // The C library settles this range at run time, so it cannot stand in the constexpr table.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&stops, signal);
    return stops;
}

StopSignals::StopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns early and sees the note.
    action.sa_flags = 0;
    const sigset_t stops = Set();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&stops, signal) != 1) continue;
        Previous old{.Signal = signal, .Action = {}};
        // Only a signal whose handler went in is remembered, so the destructor restores no action
        // that was never read.
        if (sigaction(signal, &action, &old.Action) == 0) previous_.push_back(old);
    }
}

StopSignals::~StopSignals() {
    for (const Previous& old : previous_) sigaction(old.Signal, &old.Action, nullptr);
}

unsigned StopSignals::Count() { return raised.load(); }

StopSignalsHeldBack::StopSignalsHeldBack() {
    const sigset_t stops = StopSignals::Set();
    pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

StopSignalsHeldBack::~StopSignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
