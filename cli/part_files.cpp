// SPDX-License-Identifier: MIT
#include "cli/part_files.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

// What follows is the POSIX form: signals, sigaction and the thread's
// signal mask.

// The slots of noted files form a list that only grows: a slot is reused,
// never freed, so that a signal handler can walk the list at any moment.
struct NotedPartFile::Slot {
    enum State : int { Free, Filling, Noted };
    std::atomic<int> Now{Filling};
    char Path[PATH_MAX] = {};
    Slot* Next = nullptr;  // fixed before the slot is in the list
};

namespace {

std::atomic<NotedPartFile::Slot*> slots{nullptr};

// Every signal whose default action ends the program, but SIGXFSZ.
std::vector<int> EndingSignals() {
    std::vector<int> signals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
                                SIGXCPU, SIGIO};
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
#endif
    return signals;
}

sigset_t SetOf(const std::vector<int>& signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : signals) sigaddset(&set, s);
    return set;
}

// Only what is safe in a signal handler: atomics, unlink, raise.
void RemoveAndEnd(int signal) {
    for (NotedPartFile::Slot* slot = slots.load(); slot != nullptr; slot = slot->Next) {
        if (slot->Now.load() == NotedPartFile::Slot::Noted) ::unlink(slot->Path);
    }
    // The handler is gone (SA_RESETHAND): the signal, held until the
    // handler returns, then ends the program as it would have.
    ::raise(signal);
}

NotedPartFile::Slot* TakeSlot() {
    for (NotedPartFile::Slot* slot = slots.load(); slot != nullptr; slot = slot->Next) {
        int free = NotedPartFile::Slot::Free;
        if (slot->Now.compare_exchange_strong(free, NotedPartFile::Slot::Filling)) return slot;
    }
    auto* slot = new NotedPartFile::Slot;
    slot->Next = slots.load();
    while (!slots.compare_exchange_weak(slot->Next, slot)) {}
    return slot;
}

}  // namespace

void RemovePartFilesOnSignals() {
    const std::vector<int> signals = EndingSignals();
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = SetOf(signals);
    for (const int s : signals) {
        struct sigaction current {};
        if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::sigaction(s, &action, nullptr);
    }
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

NotedPartFile::NotedPartFile(const std::string& path) {
    if (path.size() >= PATH_MAX) return;  // no such file can be made
    slot_ = TakeSlot();
    std::memcpy(slot_->Path, path.c_str(), path.size() + 1);
    slot_->Now.store(Slot::Noted);
}

void NotedPartFile::Forget() {
    if (slot_ != nullptr) slot_->Now.store(Slot::Free);
    slot_ = nullptr;
}

struct HeldSignals::Previous {
    sigset_t Mask;
};

HeldSignals::HeldSignals() : previous_(std::make_unique<Previous>()) {
    const sigset_t held = SetOf(EndingSignals());
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_->Mask);
}

HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_->Mask, nullptr); }
