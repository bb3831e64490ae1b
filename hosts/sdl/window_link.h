#pragma once
// What passes between the game's thread and the window's thread. The game
// runs as blocking code on a thread of its own and owns the machine; the
// window's thread owns everything of SDL's video. They meet only here:
// keys, pauses and stop requests go to the game, copies of the screen go to
// the window. So drawing a picture, however slow the display, never takes
// time from the game's delays. The window sees frames only, never the
// machine.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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
    // The game stands still from its next wait on while paused.
    void SetPaused(bool paused);
    // The newest frame the game has published since the last call, if any.
    std::unique_ptr<Frame> TakeFrame();
    // The SDL event type with which the game wakes the window's thread.
    Uint32 WakeEvent() const { return wakeEvent_; }
    void WakeHandled() { wakePending_.store(false); }
    bool GameEnded() const;

    // The game's side.
    // The keys that came in since the last call, in the order typed; valid
    // until the next call. Throws HostStop once a stop is asked for.
    std::span<const KeyStroke> TakeKeys();
    bool KeysWaiting() const;
    // Hands a frame of the screen to the window.
    void Publish(std::unique_ptr<Frame> frame);
    // Waits until `deadline`; sooner when a stop or a pause is asked for,
    // or, with `orKey`, when a key comes in. Throws HostStop on a stop.
    void WaitUntil(Clock::time_point deadline, bool orKey);
    bool Paused() const;
    // Waits while paused. Throws HostStop on a stop.
    void WaitWhilePaused();
    // A replay's own pause holds the game; the window says so in its title.
    void SetReplayPaused(bool paused) { replayPaused_.store(paused); }
    bool ReplayPaused() const { return replayPaused_.load(); }
    void EndGame();

private:
    void WakeWindow();
    void ThrowIfStopped() const;  // with mutex_ held

    const Uint32 wakeEvent_;
    std::atomic<bool> wakePending_{false};

    mutable std::mutex mutex_;
    std::condition_variable gameWake_;
    std::vector<KeyStroke> keys_;
    std::vector<KeyStroke> taking_;  // the keys on their way into the machine
    std::optional<int> stop_;
    std::atomic<bool> paused_{false};  // written with mutex_ held; read at every wait
    std::atomic<bool> replayPaused_{false};
    std::unique_ptr<Frame> frame_;
    bool ended_ = false;
};
