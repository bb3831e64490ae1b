// SPDX-License-Identifier: MIT
#pragma once
// The host that the game sees, whatever it runs in: it keeps the game's
// timeline (timeline.h) over a small port that each host supplies, its
// clock, its waits and its keys. So the window, the page and the headless
// run hand keys over, replay key files, pause and count polls by the same
// code, and a recording made in one replays in another as the same game.
//
// The player's pause: from the game's next wait on, the game stands still
// until the port lets it go; the speaker is silent meanwhile, and neither
// the game's time nor the recording knows of it. A key file's own pauses
// hold the game for as long as they lasted when it was recorded.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/timeline.h"
#include "machine/host.h"
#include "machine/machine.h"

// What a host supplies: one clock, in ms, and what happens on it.
class HostPort {
public:
    static constexpr double Forever = std::numeric_limits<double>::infinity();

    virtual ~HostPort() = default;

    // The host's clock.
    virtual double ClockMs() = 0;
    // Lets the clock run on to `ms` or, with `orKey`, until a key is typed.
    // It may end sooner: when the player pauses, or at a wake-up of the
    // host's own. Throws HostStop to end the run. Forever: nothing will come
    // to the game but a key or the end of the run (a replay over, or in a
    // pause that no key ends).
    virtual void WaitUntil(double ms, bool orKey) = 0;
    // The keys typed since the last call, in the order typed; valid until
    // the next call.
    virtual std::span<const KeyStroke> TakeKeys() = 0;
    virtual bool KeysWaiting() = 0;
    // The player holds the game (the pause); and waits until it is let go.
    virtual bool Held() = 0;
    virtual void WaitWhileHeld() = 0;
    // The screen as it stands at a wait, to be shown.
    virtual void Capture(const Machine& machine) = 0;
    // The speaker sounds `tone` from `atMs` of the clock on.
    virtual void Sound(const SpeakerState& tone, double atMs) = 0;
    // A key file's own pause holds the game (true) or has let it go.
    virtual void ReplayPaused(bool paused) { (void)paused; }
    // The recording has just stopped at its bound.
    virtual void RecordingFilled() {}
    // What belongs to the program's end in this host.
    virtual void Ending(Machine& machine, int status) {
        (void)machine;
        (void)status;
    }
};

// How a host's clock and waits differ from the others'.
struct TimelineHostSettings {
    // A host whose waits cannot be short does not wait while the game is
    // ahead of its timeline by less (GameTimeline's minWaitMs).
    double MinWaitMs = 0.0;
    // A host that must get the thread back now and then (the page, to draw
    // and take in keys) is given it this often by a game that does not
    // wait: one that is behind its timeline, or polls without delays.
    double MaxBusyMs = HostPort::Forever;
    // After a replay the player's keys are the game's (the page); without
    // it the host stands still (the window, the headless run).
    bool TypedAfterReplay = false;
};

// Where the game's keys come from.
struct TimelineKeys {
    // Without it a session of play: the keys typed. With it a replay of
    // these keys at their virtual times; typed keys are nobody's then.
    std::optional<std::vector<ScheduledKey>> Replay;
    // Keep the typed keys with their times, for Recording.
    bool Record = false;
};

class TimelineHost : public Host {
public:
    TimelineHost(HostPort& port, TimelineKeys keys, TimelineHostSettings settings = {});

    // The replay's keys at time 0 are waiting when the program starts, as
    // a key script's are.
    void Begin(Machine& machine);
    // More keys for the replay, at their times (those of a time gone by
    // come at the next moment that keys may).
    void AddReplayKeys(std::span<const ScheduledKey> keys);
    bool Replaying() const { return replay_.has_value(); }

    // The game's virtual time in ms. Any thread.
    std::uint64_t VirtualNow() const { return now_.load(std::memory_order_relaxed); }
    // In a session of play that records: every key offered to the game so
    // far at its virtual time, whether its buffer had room or not. Any thread.
    std::vector<ScheduledKey> Recording() const;
    // How many more keys the recording takes; 0 once it is full, or when
    // the session does not record. Any thread.
    std::size_t RecordingRoom() const;

    void Sleep(Machine& machine, unsigned ms) final;
    void Poll(Machine& machine) final;
    void WaitForKey(Machine& machine) final;
    void ToneChanged(const SpeakerState& tone) final;
    void ProgramEnding(Machine& machine, int status) final { port_.Ending(machine, status); }

private:
    // Lets the clock run to `until` on the game's timeline (only when the
    // game is ahead by the least wait, or must give the thread back), and
    // moves the chain of delays on by what the player held of it.
    void Pace(Machine& machine, double until);
    // Waits until `until` or, with `orKey`, until a key is typed; the
    // player's pause meanwhile moves `until` on by its length. Answers the
    // time held.
    double WaitOn(const Machine& machine, double until, bool orKey);
    // Gives the port the thread until `until`, the screen shown first.
    void Wait(const Machine& machine, double until, bool orKey);
    // While the player holds the game: the speaker silent, the game
    // waiting. Answers the time held.
    double HoldWhileHeld(const Machine& machine);
    // Nothing will come to the game any more: it waits, pauses and all,
    // until the run is stopped.
    [[noreturn]] void StandStill(const Machine& machine);
    void Publish() { now_.store(timeline_.Now(), std::memory_order_relaxed); }

    void DeliverTyped(Machine& machine);
    void WaitForTypedKey(Machine& machine);
    void DeliverReplayed(Machine& machine);
    void WaitForReplayedKey(Machine& machine);
    void PauseReplay(const Machine& machine, std::uint64_t pausedAt);

    HostPort& port_;
    const TimelineHostSettings settings_;
    const bool recording_;
    mutable std::mutex recordingMutex_;  // held while the timeline records: Recording is read from other threads
    GameTimeline timeline_;
    std::atomic<std::uint64_t> now_{0};
    std::optional<KeySchedule> replay_;
    bool replayPaused_ = false;  // a pause of the replay's own holds the speaker silent already
    double lastYield_ = 0.0;     // when the port last had the thread
};
