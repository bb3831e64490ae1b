// SPDX-License-Identifier: MIT
#include "hosts/sdl/end_watch.h"

#include "hosts/sdl/stop_signals.h"

namespace {


// How often the watch looks for a stop signal: the handlers only note it.
constexpr std::chrono::milliseconds LookSlice{25};

}  // namespace

EndWatch::EndWatch(std::chrono::milliseconds bound, std::function<void()> late)
    : bound_(bound), late_(std::move(late)), thread_([this] { Watch(); }) {}

EndWatch::~EndWatch() {
    {
        const std::lock_guard lock(mutex_);
        over_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void EndWatch::Watch() {
    // The signals land on the window's thread, as ever: this one only looks.
    const StopSignalsHeldBack heldBack;
    std::unique_lock lock(mutex_);
    while (!StopSignals::Raised()) {
        if (changed_.wait_for(lock, LookSlice, [this] { return over_; })) return;
    }
    if (changed_.wait_for(lock, bound_, [this] { return over_; })) return;
    lock.unlock();
    late_();
}
