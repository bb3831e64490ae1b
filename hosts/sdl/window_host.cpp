// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_host.h"

#include <algorithm>

#include "machine/keys.h"

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

// A wait for a key looks again this often; a key, a pause or a stop wakes
// it sooner.
constexpr Clock::duration KeyWaitSlice = 100ms;

static_assert(SpeakerOutput::MaxStampAge == std::chrono::milliseconds(GameTimeline::MaxToneStampAgeMs),
              "the sound card takes tone changes as old as the timeline stamps them");

std::chrono::duration<double, std::milli> InMs(Clock::duration d) { return d; }

}  // namespace

WindowHost::WindowHost(WindowLink& link, SpeakerOutput& speaker, WindowKeys keys)
    : link_(link), speaker_(speaker), origin_(Clock::now()), recording_(keys.Record && !keys.Replay) {
    if (keys.Replay) replay_.emplace(*keys.Replay);
    timeline_.Record(recording_);
}

double WindowHost::Ms(Clock::time_point at) const { return InMs(at - origin_).count(); }

Clock::time_point WindowHost::At(double ms) const {
    return origin_ + std::chrono::round<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

std::vector<ScheduledKey> WindowHost::Recording() const {
    const std::lock_guard lock(recordingMutex_);
    return timeline_.Recording();
}

std::size_t WindowHost::RecordingRoom() const {
    if (!recording_) return 0;
    const std::lock_guard lock(recordingMutex_);
    return timeline_.RecordingRoom();
}

void WindowHost::Sleep(Machine& machine, unsigned ms) {
    // The delay begins when the game asks for it: handing the window its
    // picture is not the game's time (after a wait for a key it would
    // lengthen the note that was just started).
    const double begun = Ms(Clock::now());
    Capture(machine);
    timeline_.BeginDelay(begun, ms);
    Clock::time_point until = At(timeline_.Deadline());
    timeline_.HeldOnHostClock(InMs(WaitUntil(machine, until, false)).count());
    // Keys that came during the delay, or while the game drew before it,
    // are the game's at its end.
    if (!timeline_.EndDelay(ms)) return;
    PublishNow();
    if (replay_) {
        DeliverReplayed(machine);
    } else {
        DeliverTyped(machine);
    }
}

void WindowHost::Poll(Machine& machine) {
    // A poll takes no time and delivers no typed key: the headless host's
    // polls find nothing that its delays did not deliver already. A
    // replay's keys at time 0 come at the first poll, before the game has
    // read any key, as the headless host has them waiting at the start.
    if (replay_) {
        DeliverReplayed(machine);
        if (!machine.Keys.Empty()) {
            timeline_.ResetPolls();
            return;
        }
    }
    // Only a loop that polls on and on is waiting for a key.
    if (timeline_.EmptyPoll()) WaitForKey(machine);
}

void WindowHost::WaitForKey(Machine& machine) {
    timeline_.BeginKeyWait();
    Capture(machine);
    if (replay_) {
        DeliverReplayed(machine);
        if (machine.Keys.Empty()) WaitForReplayedKey(machine);
    } else {
        WaitForTypedKey(machine);
    }
}

void WindowHost::ToneChanged(const SpeakerState& tone) {
    // A tone change belongs to the moment the game's delays have reached,
    // not to when this thread happened to wake up (GameTimeline::StampTone).
    // The clamp only keeps the rounding to the clock's ticks in the range
    // the sound card takes.
    const Clock::time_point now = Clock::now();
    const Clock::time_point when = At(timeline_.StampTone(Ms(now)));
    speaker_.ToneChanged(tone.Divisor, std::clamp(when, now - SpeakerOutput::MaxStampAge, now));
}

void WindowHost::Capture(const Machine& machine) {
    if (capturedOnce_ && machine.VideoGeneration == captured_) return;
    link_.Capture(machine);
    captured_ = machine.VideoGeneration;
    capturedOnce_ = true;
}

Clock::duration WindowHost::WaitUntil(const Machine& machine, Clock::time_point& until, bool orKey) {
    Clock::duration held{};
    for (;;) {
        const Clock::duration pause = HoldWhilePaused(machine);
        held += pause;
        until += pause;
        if (Clock::now() >= until || (orKey && link_.KeysWaiting())) return held;
        link_.WaitUntil(until, orKey);
    }
}

Clock::duration WindowHost::HoldWhilePaused(const Machine& machine) {
    if (!link_.Paused()) return {};
    const Clock::time_point start = Clock::now();
    // A replay's own pause holds the speaker silent already.
    const SpeakerState sounding = replayPaused_ ? SpeakerState{} : machine.Speaker;
    HoldPaused(sounding, [this](const SpeakerState& tone) { speaker_.ToneChanged(tone.Divisor, Clock::now()); },
               [this] { link_.WaitWhilePaused(); });
    return Clock::now() - start;
}

void WindowHost::DeliverTyped(Machine& machine) {
    const std::span<const KeyStroke> keys = link_.TakeKeys();
    if (keys.empty()) return;
    const std::lock_guard lock(recordingMutex_);
    timeline_.DeliverKeys(machine, keys);
}

void WindowHost::WaitForTypedKey(Machine& machine) {
    const Clock::time_point start = Clock::now();
    Clock::duration held{};
    while (!link_.KeysWaiting()) {
        Clock::time_point until = Clock::now() + KeyWaitSlice;
        held += WaitUntil(machine, until, true);
    }
    timeline_.EndKeyWait(InMs(Clock::now() - start - held).count());
    PublishNow();
    DeliverTyped(machine);
}

void WindowHost::DeliverReplayed(Machine& machine) {
    replay_->DeliverDue(
        machine, [this] { return timeline_.Now(); }, [&](std::uint64_t pausedAt) { PauseReplay(machine, pausedAt); });
}

// The Pause key of a key file, as zubzab-sim plays it (HoldPaused). What of
// the pause lies before now had already passed in the game's delay, so the
// game's time runs on by the whole pause.
void WindowHost::PauseReplay(const Machine& machine, std::uint64_t pausedAt) {
    link_.SetReplayPaused(true);
    replayPaused_ = true;
    HoldPaused(machine.Speaker, [this](const SpeakerState& tone) { speaker_.ToneChanged(tone.Divisor, Clock::now()); },
               [&] {
                   const ScheduledKey* end = replay_->TakePauseEnd();
                   // Nothing will end it: the window stands still until it is closed.
                   if (end == nullptr) WaitForStop(machine);
                   const std::uint64_t length = end->TimeMs - pausedAt;
                   const Clock::time_point start = Clock::now();
                   Clock::time_point until = start + std::chrono::milliseconds(length);
                   WaitUntil(machine, until, false);
                   timeline_.HeldOnHostClock(InMs(Clock::now() - start).count());
                   timeline_.HeldOnVirtualClock(length);
               });
    replayPaused_ = false;
    link_.SetReplayPaused(false);
    PublishNow();
}

void WindowHost::WaitForReplayedKey(Machine& machine) {
    // The replay is over; the program waits on until it is closed.
    if (replay_->Done()) WaitForStop(machine);
    const std::uint64_t next = replay_->Next().TimeMs;
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(next - timeline_.Now());
    WaitUntil(machine, until, false);
    timeline_.WaitedUntil(next);
    PublishNow();
    DeliverReplayed(machine);
}

void WindowHost::WaitForStop(const Machine& machine) {
    for (;;) {
        Clock::time_point until = Clock::now() + KeyWaitSlice;
        WaitUntil(machine, until, false);
    }
}
