// SPDX-License-Identifier: MIT
#pragma once
// What passes between the game's thread and the window's thread. The game
// runs as blocking code on a thread of its own and owns the machine; the
// window's thread owns everything of SDL's video. They meet only here:
// keys, pauses and stop requests go to the game, frames of the screen go
// to the window. So drawing a picture, however slow the display, never
// takes time from the game's delays. The window sees frames only, never
// the machine.
//
// The screen passes through one frame kept here for good, with the rows
// that changed since the window last took it: the game brings it up to
// date at its waits, the window copies out what changed when it is ready
// to show a picture. Nothing is allocated per step, and the game wakes the
// window's thread only when it had nothing to show: while pictures stream,
// the window looks on its own at its own pace.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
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
    void PostKey(KeyStroke key);
    void RequestStop(int status);
    // The game stands still from its next wait on while paused.
    void SetPaused(bool paused);
    // Brings `frame`, a copy of what was taken last, up to date and marks
    // in `changed` the rows that the game changed meanwhile. False when it
    // changed nothing: then the game's next change wakes the window with
    // WakeEvent.
    bool TakeFrame(Frame& frame, ChangedRows& changed);
    // The game's next change wakes the window, whether or not it found
    // something at its last look.
    void WakeOnNextChange();
    // The SDL event type with which the game wakes the window's thread.
    Uint32 WakeEvent() const { return wakeEvent_; }
    bool GameEnded() const;

    // The game's side.
    // The keys that came in since the last call, in the order typed; valid
    // until the next call. Throws HostStop once a stop is asked for.
    std::span<const KeyStroke> TakeKeys();
    bool KeysWaiting() const;
    // Brings the frame kept here up to date with the machine's screen, for
    // the window (what changed of it).
    void Capture(const Machine& machine);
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

    mutable std::mutex mutex_;
    std::condition_variable gameWake_;
    std::vector<KeyStroke> keys_;
    std::vector<KeyStroke> taking_;  // the keys on their way into the machine
    std::optional<int> stop_;
    std::atomic<bool> paused_{false};  // written with mutex_ held; read at every wait
    std::atomic<bool> replayPaused_{false};
    Frame frame_;                    // the screen as the game last handed it over
    ChangedRows changed_;            // its rows that the window has not taken
    bool capturedOnce_ = false;
    bool windowWaiting_ = false;     // the window found nothing new and waits to be woken
    bool ended_ = false;
};
