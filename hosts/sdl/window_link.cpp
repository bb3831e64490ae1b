#include "hosts/sdl/window_link.h"

#include "machine/host.h"

WindowLink::WindowLink() : wakeEvent_(SDL_RegisterEvents(1)) {
    keys_.reserve(KeyBuffer::Slots);
    taking_.reserve(KeyBuffer::Slots);
}

void WindowLink::PressKey(KeyStroke key) {
    {
        const std::lock_guard lock(mutex_);
        keys_.push_back(key);
    }
    gameWake_.notify_all();
}

void WindowLink::RequestStop(int status) {
    {
        const std::lock_guard lock(mutex_);
        if (!stop_) stop_ = status;
    }
    gameWake_.notify_all();
}

std::unique_ptr<Frame> WindowLink::TakeFrame() {
    const std::lock_guard lock(mutex_);
    return std::move(frame_);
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

void WindowLink::Publish(std::unique_ptr<Frame> frame) {
    // The window only ever waits for the exchange of two pointers.
    {
        const std::lock_guard lock(mutex_);
        frame_ = std::move(frame);
    }
    WakeWindow();
}

void WindowLink::WaitUntil(Clock::time_point deadline, bool orKey) {
    std::unique_lock lock(mutex_);
    gameWake_.wait_until(lock, deadline, [&] { return stop_.has_value() || paused_ || (orKey && !keys_.empty()); });
    ThrowIfStopped();
}

void WindowLink::EndGame() {
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    wakePending_.store(false);
    WakeWindow();
}

void WindowLink::WakeWindow() {
    // One wake-up in flight is enough: the window takes the newest picture.
    if (wakePending_.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}
