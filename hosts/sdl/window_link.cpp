// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_link.h"

#include "machine/host.h"

// One mutex guards the keys, the stop status, the frame and its changed rows; each side lets it go
// before waking the other. The game sleeps on gameWake_, the window in SDL's event queue, where a
// pushed event wakes it. A stop reaches the game as HostStop, thrown from its waits and from
// TakeKeys.
WindowLink::WindowLink() : wakeEvent_(SDL_RegisterEvents(1)) {
    keys_.reserve(KeyBuffer::Slots);
    taking_.reserve(KeyBuffer::Slots);
}

void WindowLink::PostKey(KeyStroke key) {
    {
        const std::lock_guard lock(mutex_);
        keys_.push_back(key);
    }
    gameWake_.notify_all();
}

void WindowLink::RequestStop(int status) {
    {
        const std::lock_guard lock(mutex_);
        // The first status stands, and nothing clears it: each later wait throws again.
        if (!stop_) stop_ = status;
    }
    gameWake_.notify_all();
}

bool WindowLink::TakeFrame(Frame& frame, ChangedRows& changed) {
    const std::lock_guard lock(mutex_);
    windowWaiting_ = !changed_.Any();
    if (windowWaiting_) return false;
    // Only marked rows are copied, so the caller must pass the same frame each time. Its own marks
    // are merged into, not replaced: rows it has not shown yet stay marked.
    CopyChangedRows(frame_, frame, changed_);
    changed.Merge(changed_);
    changed_.Clear();
    return true;
}

void WindowLink::WakeOnNextChange() {
    const std::lock_guard lock(mutex_);
    windowWaiting_ = true;
}

bool WindowLink::GameEnded() const {
    const std::lock_guard lock(mutex_);
    return ended_;
}

void WindowLink::ThrowIfStopped() const {
    if (stop_) throw HostStop{*stop_};
}

std::span<const KeyStroke> WindowLink::TakeKeys() {
    const std::lock_guard lock(mutex_);
    ThrowIfStopped();
    taking_.clear();
    taking_.swap(keys_);
    return taking_;
}

bool WindowLink::KeysWaiting() const {
    const std::lock_guard lock(mutex_);
    return !keys_.empty();
}

void WindowLink::SetPaused(bool paused) {
    {
        const std::lock_guard lock(mutex_);
        // Written under the mutex although atomic: otherwise a waiter could test the old value,
        // miss the notify and sleep on.
        paused_ = paused;
    }
    gameWake_.notify_all();
}

bool WindowLink::Paused() const { return paused_.load(); }

void WindowLink::WaitWhilePaused() {
    std::unique_lock lock(mutex_);
    gameWake_.wait(lock, [&] { return stop_.has_value() || !paused_; });
    ThrowIfStopped();
}

void WindowLink::Capture(const Machine& machine) {
    bool wake = false;
    {
        // Comparing and copying the screen's rows takes microseconds: the
        // window never waits long here.
        const std::lock_guard lock(mutex_);
        ChangedRows now;
        CaptureChanges(machine, frame_, now);
        if (!capturedOnce_) now.MarkAll();  // the first frame is news even when blank
        capturedOnce_ = true;
        changed_.Merge(now);
        wake = windowWaiting_ && now.Any();
        // One event per wait: further captures push none until the window looks in vain or asks
        // again.
        if (wake) windowWaiting_ = false;
    }
    if (wake) WakeWindow();
}

void WindowLink::WaitUntil(Clock::time_point deadline, bool orKey) {
    std::unique_lock lock(mutex_);
    // While paused this returns at once, without throwing; the caller must then go to
    // WaitWhilePaused, or it would spin.
    gameWake_.wait_until(lock, deadline, [&] { return stop_.has_value() || paused_ || (orKey && !keys_.empty()); });
    ThrowIfStopped();
}

void WindowLink::EndGame() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    WakeWindow();
}

void WindowLink::WakeWindow() {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}
