// SPDX-License-Identifier: MIT
#pragma once
// The host that the game sees when it runs in the window. It works on the
// game's thread: it lets real time pass to absolute deadlines, hands frames
// of the screen over to be shown, passes tone changes to the sound card as
// they happen, and gives the game its keys.
//
// The game gets its keys only where the headless host can give them too: at
// the end of a delay, and in a wait for a key once time has passed. Each is
// stamped with the session's virtual time, the sum of the game's delays and
// of the time it waited for keys. So where a key happens to come while the
// game draws changes nothing, and the keys with their times, replayed by
// zubzab-sim, make the same game. A replay takes its keys from a key file
// in the same way, at their times.
//
// While the window is paused the game stands still at its next wait: no
// delay runs on, the speaker is silent, and neither the virtual time nor
// the recording knows of it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/timeline.h"
#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/window_link.h"
#include "machine/host.h"
#include "machine/machine.h"

// Where the game's keys come from.
struct WindowKeys {
    // Without it a session of play: the game gets the keys typed in the
    // window. With it a replay of these keys, at their virtual times; typed
    // keys are not the game's then.
    std::optional<std::vector<ScheduledKey>> Replay;
    // Keep the typed keys with their times, for Recording.
    bool Record = false;
};

class WindowHost final : public Host {
public:
    using Clock = std::chrono::steady_clock;

    WindowHost(WindowLink& link, SpeakerOutput& speaker, WindowKeys keys = {});

    // The session's virtual time in ms. Any thread.
    std::uint64_t Now() const { return now_.load(std::memory_order_relaxed); }
    // In a session of play that records: every key offered to the game so
    // far, at the virtual time it was offered, whether its buffer had room
    // or not. Any thread.
    std::vector<ScheduledKey> Recording() const;
    // How many more keys the recording takes (see GameTimeline); 0 once it
    // is full, or when the session does not record. Any thread.
    std::size_t RecordingRoom() const;

    void Sleep(Machine& machine, unsigned ms) override;
    void Poll(Machine& machine) override;
    void WaitForKey(Machine& machine) override;
    void ToneChanged(const SpeakerState& tone) override;
    // The window's runner silences the speaker and writes the text screen
    // out once the game's thread has unwound.
    void ProgramEnding(Machine& machine, int status) override {
        (void)machine;
        (void)status;
    }

private:
    // The host's clock for the timeline: ms since the host was made.
    double Ms(Clock::time_point at) const;
    Clock::time_point At(double ms) const;
    // Hands a frame to the window if the screen changed since the last one.
    void Capture(const Machine& machine);
    // Waits until `until` or, with `orKey`, until a key is typed. A pause
    // meanwhile holds the game, moves `until` on by its length and returns it.
    Clock::duration WaitUntil(const Machine& machine, Clock::time_point& until, bool orKey);
    // While the window is paused: the speaker silent, the game waiting.
    Clock::duration HoldWhilePaused(const Machine& machine);
    // The timeline's virtual time, for other threads.
    void PublishNow() { now_.store(timeline_.Now(), std::memory_order_relaxed); }

    // The keys as typed: delivered as they are, and recorded.
    void DeliverTyped(Machine& machine);
    void WaitForTypedKey(Machine& machine);
    // The keys of a replay: those due by now, pauses included.
    void DeliverReplayed(Machine& machine);
    void WaitForReplayedKey(Machine& machine);
    void PauseReplay(const Machine& machine, std::uint64_t pausedAt);
    // Waits, pauses and all, until the window is closed.
    [[noreturn]] void WaitForStop(const Machine& machine);

    WindowLink& link_;
    SpeakerOutput& speaker_;
    const Clock::time_point origin_;

    const bool recording_;
    mutable std::mutex recordingMutex_;  // held while the timeline records: Recording is read from other threads
    GameTimeline timeline_;
    std::atomic<std::uint64_t> now_{0};
    std::optional<KeySchedule> replay_;
    bool replayPaused_ = false;     // a pause of the replay's own holds the game
    std::uint64_t captured_ = 0;    // the VideoGeneration captured last
    bool capturedOnce_ = false;
};
