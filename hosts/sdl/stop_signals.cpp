#include "hosts/sdl/stop_signals.h"

#include <pthread.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t raised = 0;

extern "C" void NoteStopSignal(int) { raised = 1; }

struct sigaction previousInt {};
struct sigaction previousTerm {};

}  // namespace

StopSignals::StopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns early and sees the note.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

bool StopSignals::Raised() { return raised != 0; }

StopSignalsHeldBack::StopSignalsHeldBack() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

StopSignalsHeldBack::~StopSignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
