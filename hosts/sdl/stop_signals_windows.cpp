// SPDX-License-Identifier: MIT
// Windows has no SIGINT and SIGTERM to take: a console program is told of
// Ctrl+C, Ctrl+Break and the closing of its console by a handler that the
// system calls on a thread of its own. The handler notes the stop, and the
// window's thread ends the run as the close button does. The system ends the
// process once a close handler returns, so that one waits a little for the
// run to end and the recording to be written.

#include "hosts/sdl/stop_signals.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<unsigned> raised{0};

// How long a closing console waits for the program: the system gives it
// about 5 s in all before it ends the process.
constexpr DWORD CloseGraceMs = 3000;

BOOL WINAPI NoteStop(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            raised.fetch_add(1);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            raised.fetch_add(1);
            Sleep(CloseGraceMs);
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

StopSignals::StopSignals() { SetConsoleCtrlHandler(NoteStop, TRUE); }

StopSignals::~StopSignals() { SetConsoleCtrlHandler(NoteStop, FALSE); }

unsigned StopSignals::Count() { return raised.load(); }

// The handler runs on a thread of the system's: no thread needs to hold
// the stops back.
StopSignalsHeldBack::StopSignalsHeldBack() = default;

StopSignalsHeldBack::~StopSignalsHeldBack() = default;
