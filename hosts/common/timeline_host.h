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

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/timeline.h"
#include "machine/host.h"
#include "machine/machine.h"

// A lock as small as the recording needs: the game's thread holds it while
// it adds a few keys, another thread while it copies them, so a wait for
// it is short and spins. A flag, so that the page, which has one thread,
// carries no mutex and its error reports.
class RecordingLock {
public:
    void lock() {
        while (held_.test_and_set(std::memory_order_acquire)) {
        }
    }
    void unlock() { held_.clear(std::memory_order_release); }

private:
    std::atomic_flag held_;
};

// A wait with no end of its own (a port's WaitUntil, below).
inline constexpr double HostForever = std::numeric_limits<double>::infinity();

// What a host supplies, its port: one clock, in ms, and what happens on it.
// A port is any type with these members (the calls are direct, so that the
// page's waits cost no more than the host's own code):
//
//   double ClockMs()             the host's clock.
//   void WaitUntil(double ms, bool orKey)
//                                lets the clock run on to `ms` or, with
//                                `orKey`, until a key is typed. It may end
//                                sooner: when the player pauses, or at a
//                                wake-up of the host's own. Throws HostStop
//                                to end the run. HostForever: nothing will
//                                come to the game but a key or the run's end
//                                (a replay over, a pause that no key ends).
//   std::span<const KeyStroke> TakeKeys()
//                                the keys typed since the last call, in the
//                                order typed; valid until the next call.
//   bool KeysWaiting()
//   bool Held(), void WaitWhileHeld()
//                                the player holds the game (the pause), and
//                                waits until it is let go.
//   void Capture(const Machine&) the screen as it stands at a wait.
//   void Sound(const SpeakerState& tone, double atMs)
//                                the speaker sounds `tone` from `atMs` on.
//   void ReplayPaused(bool)      a key file's own pause holds the game, or
//                                has let it go.
//   void RecordingFilled()       the recording has just stopped at its bound.
//   void Ending(Machine&, int status)
//                                what belongs to the program's end there.

// How a host's clock and waits differ from the others'.
struct TimelineHostSettings {
    // A host whose waits cannot be short does not wait while the game is
    // ahead of its timeline by less (GameTimeline's minWaitMs).
    double MinWaitMs = 0.0;
    // A host that must get the thread back now and then (the page, to draw
    // and take in keys) is given it this often by a game that does not
    // wait: one that is behind its timeline, or polls without delays.
    double MaxBusyMs = HostForever;
    // A host whose waits end at the display's frames (the page) ends one
    // in the frame nearest its time, up to this much before it: the wait
    // is over then, and not waited for again into the next frame.
    double EarlyEndMs = 0.0;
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

template <typename Port>
class TimelineHost : public Host {
public:
    TimelineHost(Port& port, const TimelineKeys& keys, TimelineHostSettings settings = {});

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
    // The recording as a key file (::RecordingText), ending now. Any thread.
    std::string RecordingText(std::string_view where, const std::optional<RecordedPack>& pack) const;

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

    Port& port_;
    const TimelineHostSettings settings_;
    const bool recording_;
    mutable RecordingLock recordingLock_;  // held while the timeline records: Recording is read from other threads
    GameTimeline timeline_;
    std::atomic<std::uint64_t> now_{0};
    std::optional<KeySchedule> replay_;
    bool replayPaused_ = false;  // a pause of the replay's own holds the speaker silent already
    double lastYield_ = 0.0;     // when the port last had the thread
};

// The host's rules, the same for every port.

template <typename Port>
TimelineHost<Port>::TimelineHost(Port& port, const TimelineKeys& keys, TimelineHostSettings settings)
    : port_(port),
      settings_(settings),
      recording_(keys.Record && !keys.Replay),
      timeline_(settings.MinWaitMs),
      replay_(keys.Replay ? std::optional<KeySchedule>(std::in_place, *keys.Replay) : std::nullopt) {
    timeline_.Record(recording_);
}

template <typename Port>
void TimelineHost<Port>::Begin(Machine& machine) {
    lastYield_ = port_.ClockMs();
    if (replay_) DeliverReplayed(machine);
}

template <typename Port>
void TimelineHost<Port>::AddReplayKeys(std::span<const ScheduledKey> keys) {
    if (!replay_) replay_.emplace();
    replay_->Add(keys);
}

template <typename Port>
std::vector<ScheduledKey> TimelineHost<Port>::Recording() const {
    const std::lock_guard lock(recordingLock_);
    return timeline_.Recording();
}

template <typename Port>
std::string TimelineHost<Port>::RecordingText(std::string_view where, const std::optional<RecordedPack>& pack) const {
    const std::lock_guard lock(recordingLock_);
    return ::RecordingText(where, timeline_.Recording(), VirtualNow(), pack);
}

template <typename Port>
std::size_t TimelineHost<Port>::RecordingRoom() const {
    if (!recording_) return 0;
    const std::lock_guard lock(recordingLock_);
    return timeline_.RecordingRoom();
}

template <typename Port>
void TimelineHost<Port>::Sleep(Machine& machine, unsigned ms) {
    // The delay begins when the game asks for it: showing its picture is
    // not the game's time (after a wait for a key it would lengthen the
    // note that was just started).
    const double begun = port_.ClockMs();
    port_.Capture(machine);
    timeline_.BeginDelay(begun, ms);
    // A pause of the replay's within the delay holds the game at its own
    // time: the part of the delay before it passes first, the rest after.
    unsigned left = ms;
    while (replay_) {
        const ScheduledKey* pause = replay_->PauseBy(timeline_.Now() + left);
        if (pause == nullptr) break;
        const auto part = static_cast<unsigned>(std::max(pause->TimeMs, timeline_.Now()) - timeline_.Now());
        Pace(machine, timeline_.Deadline() - (left - part));
        timeline_.EndDelay(part);
        left -= part;
        Publish();
        DeliverReplayed(machine);
    }
    Pace(machine, timeline_.Deadline());
    // Keys that came during the delay, or while the game drew before it,
    // are the game's at its end.
    if (!timeline_.EndDelay(left)) return;
    Publish();
    if (replay_) {
        DeliverReplayed(machine);
    } else {
        DeliverTyped(machine);
    }
}

template <typename Port>
void TimelineHost<Port>::Poll(Machine& machine) {
    // A poll takes no time and delivers no typed key: a replay's polls
    // find nothing that its delays did not deliver already. A replay's
    // keys at time 0 come at the first poll, before the game has read any.
    if (replay_) DeliverReplayed(machine);
    if (!machine.Keys.Empty()) {
        timeline_.ResetPolls();
        return;
    }
    // Only a loop that polls on and on is waiting for a key.
    if (timeline_.EmptyPoll()) {
        WaitForKey(machine);
        return;
    }
    if (settings_.MaxBusyMs == HostForever) return;
    const double now = port_.ClockMs();
    if (now - lastYield_ >= settings_.MaxBusyMs) Wait(machine, now, false);
}

template <typename Port>
void TimelineHost<Port>::WaitForKey(Machine& machine) {
    timeline_.BeginKeyWait();
    port_.Capture(machine);
    if (replay_) {
        DeliverReplayed(machine);
        if (machine.Keys.Empty()) WaitForReplayedKey(machine);
    } else {
        WaitForTypedKey(machine);
    }
}

template <typename Port>
void TimelineHost<Port>::ToneChanged(const SpeakerState& tone) {
    // A tone change belongs to the moment the game's delays have reached,
    // not to when the host happened to wake up (GameTimeline::StampTone).
    port_.Sound(tone, timeline_.StampTone(port_.ClockMs()));
}

template <typename Port>
void TimelineHost<Port>::Pace(Machine& machine, double until) {
    const double now = port_.ClockMs();
    const double ahead = until - now;
    if (ahead > 0.0 && ahead >= settings_.MinWaitMs) {
        timeline_.HeldOnHostClock(WaitOn(machine, until, false));
        return;
    }
    // Behind, or ahead by less than a wait can be: no wait, but the port
    // gets its moment when it has been long without.
    if (now - lastYield_ >= settings_.MaxBusyMs) Wait(machine, now, false);
    timeline_.HeldOnHostClock(HoldWhileHeld(machine));
}

template <typename Port>
double TimelineHost<Port>::WaitOn(const Machine& machine, double until, bool orKey) {
    double held = 0.0;
    for (;;) {
        const double pause = HoldWhileHeld(machine);
        held += pause;
        until += pause;
        if (port_.ClockMs() >= until - settings_.EarlyEndMs || (orKey && port_.KeysWaiting())) return held;
        Wait(machine, until, orKey);
    }
}

template <typename Port>
void TimelineHost<Port>::Wait(const Machine& machine, double until, bool orKey) {
    port_.Capture(machine);
    port_.WaitUntil(until, orKey);
    lastYield_ = port_.ClockMs();
}

template <typename Port>
double TimelineHost<Port>::HoldWhileHeld(const Machine& machine) {
    if (!port_.Held()) return 0.0;
    const double start = port_.ClockMs();
    const SpeakerState sounding = replayPaused_ ? SpeakerState{} : machine.Speaker;
    port_.Capture(machine);
    HoldPaused(sounding, [this](const SpeakerState& tone) { port_.Sound(tone, port_.ClockMs()); },
               [this] { port_.WaitWhileHeld(); });
    lastYield_ = port_.ClockMs();
    return lastYield_ - start;
}

template <typename Port>
void TimelineHost<Port>::StandStill(const Machine& machine) {
    for (;;) WaitOn(machine, HostForever, false);
}

template <typename Port>
void TimelineHost<Port>::DeliverTyped(Machine& machine) {
    const std::span<const KeyStroke> keys = port_.TakeKeys();
    if (keys.empty()) return;
    bool filled = false;
    {
        const std::lock_guard lock(recordingLock_);
        const bool wasFull = timeline_.RecordingFull();
        timeline_.DeliverKeys(machine, keys);
        filled = timeline_.RecordingFull() && !wasFull;
    }
    if (filled) port_.RecordingFilled();
}

template <typename Port>
void TimelineHost<Port>::WaitForTypedKey(Machine& machine) {
    const double start = port_.ClockMs();
    double held = 0.0;
    while (!port_.KeysWaiting()) held += WaitOn(machine, HostForever, true);
    // The time the player held the game is no part of the wait.
    timeline_.EndKeyWait(port_.ClockMs() - start - held);
    Publish();
    DeliverTyped(machine);
}

template <typename Port>
void TimelineHost<Port>::DeliverReplayed(Machine& machine) {
    replay_->DeliverDue(
        machine, [this] { return timeline_.Now(); }, [&](std::uint64_t pausedAt) { PauseReplay(machine, pausedAt); });
}

template <typename Port>
void TimelineHost<Port>::WaitForReplayedKey(Machine& machine) {
    if (replay_->Done()) {
        // The replay is over.
        if (!settings_.TypedAfterReplay) StandStill(machine);
        replay_.reset();
        WaitForTypedKey(machine);
        return;
    }
    const std::uint64_t next = replay_->Next().TimeMs;
    WaitOn(machine, port_.ClockMs() + static_cast<double>(next - timeline_.Now()), false);
    timeline_.WaitedUntil(next);
    Publish();
    DeliverReplayed(machine);
}

// The Pause key of a key file (HoldPaused): the game stands still until
// the next key that is no pause, which is nobody's. What of the pause lay
// before now had passed in the game's delay already, so the game's time
// runs on by the whole pause.
template <typename Port>
void TimelineHost<Port>::PauseReplay(const Machine& machine, std::uint64_t pausedAt) {
    port_.ReplayPaused(true);
    replayPaused_ = true;
    HoldPaused(machine.Speaker, [this](const SpeakerState& tone) { port_.Sound(tone, port_.ClockMs()); }, [&] {
        const ScheduledKey* end = replay_->TakePauseEnd();
        if (end == nullptr) StandStill(machine);
        const std::uint64_t length = end->TimeMs - pausedAt;
        const double start = port_.ClockMs();
        WaitOn(machine, start + static_cast<double>(length), false);
        timeline_.HeldOnHostClock(port_.ClockMs() - start);
        timeline_.HeldOnVirtualClock(length);
    });
    replayPaused_ = false;
    port_.ReplayPaused(false);
    Publish();
}
