#pragma once
// What passes between the game's thread and the window's thread. The game
// runs as blocking code on a thread of its own and owns the machine; the
// window's thread owns everything of SDL's video. They meet only here:
// keys and stop requests go to the game, copies of the screen go to the
// window. So drawing a picture, however slow the display, never takes time
// from the game's delays. The window sees frames only, never the machine.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "machine/frame.h"
#include "machine/machine.h"

class WindowLink {
public:
    using Clock = std::chrono::steady_clock;

    WindowLink();
    WindowLink(const WindowLink&) = delete;
    WindowLink& operator=(const WindowLink&) = delete;

    // The window's side.
    void PressKey(KeyStroke key);
    void RequestStop(int status);
    // The newest frame the game has published since the last call, if any.
    std::unique_ptr<Frame> TakeFrame();
    // The SDL event type with which the game wakes the window's thread.
    Uint32 WakeEvent() const { return wakeEvent_; }
    void WakeHandled() { wakePending_.store(false); }
    bool GameEnded() const;

    // The game's side.
    // Moves the keys that came in into the machine's buffer (a full buffer
    // drops them, as the PC did); throws HostStop once a stop is asked for.
    void TakeKeys(Machine& machine);
    // Hands a frame of the screen to the window.
    void Publish(std::unique_ptr<Frame> frame);
    // Waits until `deadline`; sooner when a stop is asked for, or, with
    // `orKey`, when a key comes in. Throws HostStop on a stop.
    void WaitUntil(Clock::time_point deadline, bool orKey);
    void EndGame();

private:
    void WakeWindow();
    void ThrowIfStopped() const;  // with mutex_ held

    const Uint32 wakeEvent_;
    std::atomic<bool> wakePending_{false};

    mutable std::mutex mutex_;
    std::condition_variable gameWake_;
    std::vector<KeyStroke> keys_;
    std::optional<int> stop_;
    std::unique_ptr<Frame> frame_;
    bool ended_ = false;
};
