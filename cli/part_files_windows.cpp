// SPDX-License-Identifier: MIT
// Part files (part_files.h) in Windows' terms: the console's Ctrl+C,
// Ctrl+Break and close come to a handler on a thread of the system's, which
// removes the noted part files and ends the program at once, as the signal
// of the same meaning ends it elsewhere, with the status a shell gives for
// that signal. While files are put in place (HeldSignals), the handler
// waits for that to end.

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cli/part_files.h"
#include "cli/wide_path_windows.h"

struct NotedPartFile::Slot {
    std::wstring Path;
    bool Noted = false;
};

namespace {

// The handler runs on a thread like any other: a lock is enough, and held
// signals are a held lock.
std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
}

std::vector<NotedPartFile::Slot*>& Slots() {
    static std::vector<NotedPartFile::Slot*> slots;
    return slots;
}

// What ends the program elsewhere, by a shell's count (128 + the signal):
// Ctrl+C is SIGINT, Ctrl+Break the keyboard's other end, SIGQUIT, a console
// closed a hang-up, SIGHUP, the end of the session SIGTERM.
constexpr DWORD SignalStatus(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: return 128 + 2;
        case CTRL_BREAK_EVENT: return 128 + 3;
        case CTRL_CLOSE_EVENT: return 128 + 1;
        default: return 128 + 15;
    }
}

BOOL WINAPI RemoveOnStop(DWORD event) {
    const std::lock_guard lock(Lock());
    for (const NotedPartFile::Slot* slot : Slots()) {
        if (slot->Noted) DeleteFileW(slot->Path.c_str());
    }
    // Like a signal, and unlike ExitProcess, nothing else runs on the way
    // out: no thread stopped in the middle holds the end.
    TerminateProcess(GetCurrentProcess(), SignalStatus(event));
    return TRUE;
}

}  // namespace

void RemovePartFilesOnSignals() { SetConsoleCtrlHandler(RemoveOnStop, TRUE); }

NotedPartFile::NotedPartFile(const std::string& path) {
    const std::lock_guard lock(Lock());
    for (Slot* slot : Slots()) {
        if (!slot->Noted) {
            slot_ = slot;
            break;
        }
    }
    if (slot_ == nullptr) {
        slot_ = new Slot;
        Slots().push_back(slot_);
    }
    slot_->Path = Wide(path);
    slot_->Noted = true;
}

void NotedPartFile::Forget() {
    if (slot_ == nullptr) return;
    const std::lock_guard lock(Lock());
    slot_->Noted = false;
    slot_ = nullptr;
}

struct HeldSignals::Previous {};

HeldSignals::HeldSignals() { Lock().lock(); }

HeldSignals::~HeldSignals() { Lock().unlock(); }
