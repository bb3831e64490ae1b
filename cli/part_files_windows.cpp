// SPDX-License-Identifier: MIT
// Part files (part_files.h) in Windows' terms: the console's Ctrl+C,
// Ctrl+Break and close come to a handler on a thread of the system's, which
// removes the noted part files and lets the system end the program. While
// files are put in place (HeldSignals), the handler waits for that to end.

#include <windows.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cli/part_files.h"

struct NotedPartFile::Slot {
    std::string Path;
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

BOOL WINAPI RemoveOnStop(DWORD) {
    const std::lock_guard lock(Lock());
    for (const NotedPartFile::Slot* slot : Slots()) {
        if (slot->Noted) DeleteFileA(slot->Path.c_str());
    }
    // The next handler, in the end the system's, ends the program.
    return FALSE;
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
    slot_->Path = path;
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
