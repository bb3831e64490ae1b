// SPDX-License-Identifier: MIT
#pragma once
// The host that the game sees when it runs in the window: the one host
// (timeline_host.h) over the steady clock, on the game's thread. It lets
// real time pass to absolute deadlines, hands frames of the screen over to
// be shown, passes tone changes to the sound card as they happen, and
// takes the keys typed in the window; the window's pause holds the game.

#include <chrono>
#include <span>

#include "hosts/common/timeline_host.h"
#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/window_link.h"
#include "machine/machine.h"

// Where the game's keys come from: typed in the window (and perhaps
// recorded), or a replay of a key file; typed keys are not the game's then.
using WindowKeys = TimelineKeys;

class WindowHost final : public TimelineHost<WindowHost> {
public:
    using Clock = std::chrono::steady_clock;

    WindowHost(WindowLink& link, SpeakerOutput& speaker, WindowKeys keys = {});

    // The session's virtual time in ms. Any thread.
    std::uint64_t Now() const { return VirtualNow(); }

private:
    // The port, over the link to the window's thread.
    friend class TimelineHost<WindowHost>;
    double ClockMs() const { return Ms(Clock::now()); }
    void WaitUntil(double ms, bool orKey);
    std::span<const KeyStroke> TakeKeys() { return link_.TakeKeys(); }
    bool KeysWaiting() const { return link_.KeysWaiting(); }
    bool Held() const { return link_.Paused(); }
    void WaitWhileHeld() { link_.WaitWhilePaused(); }
    // Hands a frame to the window if the screen changed since the last one.
    void Capture(const Machine& machine);
    void Sound(const SpeakerState& tone, double atMs);
    void ReplayPaused(bool paused) { link_.SetReplayPaused(paused); }
    void RecordingFilled() {}
    // The window's runner silences the speaker and writes the text screen
    // out once the game's thread has unwound.
    void Ending(Machine& machine, int status) {
        (void)machine;
        (void)status;
    }

    // The clock as the timeline has it: ms since the host was made.
    double Ms(Clock::time_point at) const;
    Clock::time_point At(double ms) const;

    WindowLink& link_;
    SpeakerOutput& speaker_;
    const Clock::time_point origin_;
    std::uint64_t captured_ = 0;  // the VideoGeneration captured last
    bool capturedOnce_ = false;
};
