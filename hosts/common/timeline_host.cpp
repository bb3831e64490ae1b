// SPDX-License-Identifier: MIT
#include "hosts/common/timeline_host.h"

#include <algorithm>

TimelineHost::TimelineHost(HostPort& port, TimelineKeys keys, TimelineHostSettings settings)
    : port_(port), settings_(settings), recording_(keys.Record && !keys.Replay), timeline_(settings.MinWaitMs) {
    if (keys.Replay) replay_.emplace(*keys.Replay);
    timeline_.Record(recording_);
}

void TimelineHost::Begin(Machine& machine) {
    lastYield_ = port_.ClockMs();
    if (replay_) DeliverReplayed(machine);
}

void TimelineHost::AddReplayKeys(std::span<const ScheduledKey> keys) {
    if (!replay_) replay_.emplace();
    replay_->Add(keys);
}

std::vector<ScheduledKey> TimelineHost::Recording() const {
    const std::lock_guard lock(recordingMutex_);
    return timeline_.Recording();
}

std::size_t TimelineHost::RecordingRoom() const {
    if (!recording_) return 0;
    const std::lock_guard lock(recordingMutex_);
    return timeline_.RecordingRoom();
}

void TimelineHost::Sleep(Machine& machine, unsigned ms) {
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

void TimelineHost::Poll(Machine& machine) {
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
    if (settings_.MaxBusyMs == HostPort::Forever) return;
    const double now = port_.ClockMs();
    if (now - lastYield_ >= settings_.MaxBusyMs) Wait(machine, now, false);
}

void TimelineHost::WaitForKey(Machine& machine) {
    timeline_.BeginKeyWait();
    port_.Capture(machine);
    if (replay_) {
        DeliverReplayed(machine);
        if (machine.Keys.Empty()) WaitForReplayedKey(machine);
    } else {
        WaitForTypedKey(machine);
    }
}

void TimelineHost::ToneChanged(const SpeakerState& tone) {
    // A tone change belongs to the moment the game's delays have reached,
    // not to when the host happened to wake up (GameTimeline::StampTone).
    port_.Sound(tone, timeline_.StampTone(port_.ClockMs()));
}

void TimelineHost::Pace(Machine& machine, double until) {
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

double TimelineHost::WaitOn(const Machine& machine, double until, bool orKey) {
    double held = 0.0;
    for (;;) {
        const double pause = HoldWhileHeld(machine);
        held += pause;
        until += pause;
        if (port_.ClockMs() >= until || (orKey && port_.KeysWaiting())) return held;
        Wait(machine, until, orKey);
    }
}

void TimelineHost::Wait(const Machine& machine, double until, bool orKey) {
    port_.Capture(machine);
    port_.WaitUntil(until, orKey);
    lastYield_ = port_.ClockMs();
}

double TimelineHost::HoldWhileHeld(const Machine& machine) {
    if (!port_.Held()) return 0.0;
    const double start = port_.ClockMs();
    const SpeakerState sounding = replayPaused_ ? SpeakerState{} : machine.Speaker;
    port_.Capture(machine);
    HoldPaused(sounding, [this](const SpeakerState& tone) { port_.Sound(tone, port_.ClockMs()); },
               [this] { port_.WaitWhileHeld(); });
    lastYield_ = port_.ClockMs();
    return lastYield_ - start;
}

void TimelineHost::StandStill(const Machine& machine) {
    for (;;) WaitOn(machine, HostPort::Forever, false);
}

void TimelineHost::DeliverTyped(Machine& machine) {
    const std::span<const KeyStroke> keys = port_.TakeKeys();
    if (keys.empty()) return;
    bool filled = false;
    {
        const std::lock_guard lock(recordingMutex_);
        const bool wasFull = timeline_.RecordingFull();
        timeline_.DeliverKeys(machine, keys);
        filled = timeline_.RecordingFull() && !wasFull;
    }
    if (filled) port_.RecordingFilled();
}

void TimelineHost::WaitForTypedKey(Machine& machine) {
    const double start = port_.ClockMs();
    double held = 0.0;
    while (!port_.KeysWaiting()) held += WaitOn(machine, HostPort::Forever, true);
    // The time the player held the game is no part of the wait.
    timeline_.EndKeyWait(port_.ClockMs() - start - held);
    Publish();
    DeliverTyped(machine);
}

void TimelineHost::DeliverReplayed(Machine& machine) {
    replay_->DeliverDue(
        machine, [this] { return timeline_.Now(); }, [&](std::uint64_t pausedAt) { PauseReplay(machine, pausedAt); });
}

void TimelineHost::WaitForReplayedKey(Machine& machine) {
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
void TimelineHost::PauseReplay(const Machine& machine, std::uint64_t pausedAt) {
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
