#pragma once
// What passes between the game's thread and the window's thread. The game
// runs as blocking code on a thread of its own and owns the machine; the
// window's thread owns everything of SDL's video. They meet only here:
// keys and stop requests go to the game, the screen goes to the window. So
// drawing a picture, however slow the display, never takes time from the
// game's delays. The window sees frames only, never the machine.
//
// The screen passes through one frame kept here for good, with the rows
// that changed since the window last took it: the game brings it up to
// date at its waits, the window copies out what changed when it is ready
// to show a picture. Nothing is allocated per step, and the game wakes the
// window's thread only when it had nothing to show: while pictures stream,
// the window looks on its own at its own pace.

#include <SDL.h>

#include <chrono>
#include <condition_variable>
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
    // Moves the keys that came in into the machine's buffer (a full buffer
    // drops them, as the PC did); throws HostStop once a stop is asked for.
    void TakeKeys(Machine& machine);
    // Hands the machine's screen to the window (what changed of it).
    void Publish(const Machine& machine);
    // Waits until `deadline`; sooner when a stop is asked for, or, with
    // `orKey`, when a key comes in. Throws HostStop on a stop.
    void WaitUntil(Clock::time_point deadline, bool orKey);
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
    Frame frame_;                    // the screen as the game last handed it over
    ChangedRows changed_;            // its rows that the window has not taken
    bool publishedOnce_ = false;
    bool windowWaiting_ = false;     // the window found nothing new and waits to be woken
    bool ended_ = false;
};
