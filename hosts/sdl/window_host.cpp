#include "hosts/sdl/window_host.h"

#include <algorithm>

#include "machine/keys.h"

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

// Behind the chain of delays by more than this (the machine was suspended
// or very busy), the chain starts afresh instead of rushing to catch up.
constexpr Clock::duration MaxBehind = 250ms;
// A wait for a key looks again this often; a key, a pause or a stop wakes
// it sooner.
constexpr Clock::duration KeyWaitSlice = 100ms;

}  // namespace

WindowHost::WindowHost(WindowLink& link, SpeakerOutput& speaker, WindowKeys keys)
    : link_(link), speaker_(speaker), replay_(std::move(keys.Replay)), record_(keys.Record) {
    // Keys with the same time in the order given, as zubzab-sim takes them.
    if (replay_) {
        std::stable_sort(replay_->begin(), replay_->end(),
                         [](const ScheduledKey& a, const ScheduledKey& b) { return a.TimeMs < b.TimeMs; });
    }
}

std::vector<ScheduledKey> WindowHost::Recording() const {
    const std::lock_guard lock(recordingMutex_);
    return recording_;
}

void WindowHost::Sleep(Machine& machine, unsigned ms) {
    // The delay begins when the game asks for it: handing the window its
    // picture is not the game's time (after a wait for a key it would
    // lengthen the note that was just started).
    const Clock::time_point now = Clock::now();
    Publish(machine);
    // Each delay ends where the one before it should have ended, so the
    // lateness of waking up never adds up over many short delays.
    if (!paced_ || now - deadline_ > MaxBehind) deadline_ = now;
    deadline_ += std::chrono::milliseconds(ms);
    paced_ = true;
    emptyPolls_ = 0;
    WaitUntil(machine, deadline_, false);
    // Keys that came during the delay, or while the game drew before it,
    // are the game's at its end; a delay of no time is no new moment.
    if (ms == 0) return;
    now_.store(Now() + ms, std::memory_order_relaxed);
    if (replay_) {
        HandOverReplayed(machine);
    } else {
        HandOverTyped(machine);
    }
}

void WindowHost::Poll(Machine& machine) {
    // A poll takes no time and hands over no typed key: the headless host's
    // polls find nothing that its delays did not deliver already. A
    // replay's keys at time 0 come at the first poll, before the game has
    // read any key, as the headless host has them waiting at the start.
    if (replay_) {
        HandOverReplayed(machine);
        if (!machine.Keys.Empty()) {
            emptyPolls_ = 0;
            return;
        }
    }
    // Only a loop that polls on and on is waiting for a key.
    if (++emptyPolls_ < PollsBeforeWaitingForKey) return;
    WaitForKey(machine);
}

void WindowHost::WaitForKey(Machine& machine) {
    paced_ = false;
    emptyPolls_ = 0;
    Publish(machine);
    if (replay_) {
        HandOverReplayed(machine);
        if (machine.Keys.Empty()) WaitForReplayedKey(machine);
    } else {
        WaitForTypedKey(machine);
    }
}

void WindowHost::ToneChanged(const SpeakerState& tone) {
    // A tone change belongs to the moment the game's delays have reached,
    // not to when this thread happened to wake up: a delay that ends late
    // is followed by a shorter one, and the sound must not follow that
    // jitter. Sound(f); Delay(3); NoSound() is 3 ms of sound, every time.
    const Clock::time_point now = Clock::now();
    Clock::time_point when = now;
    // A game that drew for longer after its last delay than the speaker
    // allows makes its sound now.
    if (paced_) when = std::clamp(deadline_, now - SpeakerOutput::MaxStampAge, now);
    speaker_.ToneChanged(tone.Divisor, when);
}

void WindowHost::Publish(const Machine& machine) {
    if (publishedOnce_ && machine.VideoGeneration == published_) return;
    link_.Publish(machine);
    published_ = machine.VideoGeneration;
    publishedOnce_ = true;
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
    speaker_.ToneChanged(0, start);
    link_.WaitWhilePaused();
    const Clock::time_point end = Clock::now();
    // The tone that sounded comes back with the game, unless a replay's
    // own pause still holds it.
    if (!replayPaused_) speaker_.ToneChanged(machine.Speaker.Divisor, end);
    return end - start;
}

void WindowHost::AddWaited(Clock::duration waited) {
    // Whole milliseconds, as a key script has them; a key that ended a wait
    // came after the moment the wait began, so at least one.
    const auto ms = std::chrono::round<std::chrono::milliseconds>(waited).count();
    now_.store(Now() + static_cast<std::uint64_t>(std::max<std::int64_t>(1, ms)), std::memory_order_relaxed);
}

void WindowHost::HandOverTyped(Machine& machine) {
    const std::span<const KeyStroke> keys = link_.TakeKeys();
    if (keys.empty()) return;
    if (record_) {
        // What was typed, not only what the buffer kept: a replay offers
        // the same keys at the same moment, and drops the same.
        const std::lock_guard lock(recordingMutex_);
        for (const KeyStroke key : keys) recording_.push_back(ScheduledKey{Now(), key});
    }
    for (const KeyStroke key : keys) DeliverKey(machine, key);
}

void WindowHost::WaitForTypedKey(Machine& machine) {
    const Clock::time_point start = Clock::now();
    Clock::duration held{};
    while (!link_.KeysWaiting()) {
        Clock::time_point until = Clock::now() + KeyWaitSlice;
        held += WaitUntil(machine, until, true);
    }
    AddWaited(Clock::now() - start - held);
    HandOverTyped(machine);
}

void WindowHost::HandOverReplayed(Machine& machine) {
    std::vector<ScheduledKey>& keys = *replay_;
    while (nextReplayed_ < keys.size() && keys[nextReplayed_].TimeMs <= Now()) {
        const ScheduledKey& key = keys[nextReplayed_++];
        if (key.Pause) {
            PauseReplay(machine, key.TimeMs);
        } else {
            DeliverKey(machine, key.Key);
        }
    }
}

// The Pause key of a key file, as zubzab-sim plays it: the game stands still
// from the pause to the next key, which ends it and is not given to the
// game. What of the pause lies before now had already passed in the game's
// delay, so the game's time runs on by the whole pause.
void WindowHost::PauseReplay(const Machine& machine, std::uint64_t pausedAt) {
    const std::vector<ScheduledKey>& keys = *replay_;
    while (nextReplayed_ < keys.size() && keys[nextReplayed_].Pause) ++nextReplayed_;
    speaker_.ToneChanged(0, Clock::now());
    link_.SetReplayPaused(true);
    replayPaused_ = true;
    // Nothing will end it: the window stands still until it is closed.
    if (nextReplayed_ == keys.size()) WaitForStop(machine);
    const std::uint64_t length = keys[nextReplayed_++].TimeMs - pausedAt;
    const Clock::time_point start = Clock::now();
    Clock::time_point until = start + std::chrono::milliseconds(length);
    WaitUntil(machine, until, false);
    replayPaused_ = false;
    link_.SetReplayPaused(false);
    speaker_.ToneChanged(machine.Speaker.Divisor, Clock::now());
    deadline_ += Clock::now() - start;
    now_.store(Now() + length, std::memory_order_relaxed);
}

void WindowHost::WaitForReplayedKey(Machine& machine) {
    const std::vector<ScheduledKey>& keys = *replay_;
    // The replay is over; the program waits on until it is closed.
    if (nextReplayed_ == keys.size()) WaitForStop(machine);
    const std::uint64_t next = keys[nextReplayed_].TimeMs;
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(next - Now());
    WaitUntil(machine, until, false);
    now_.store(next, std::memory_order_relaxed);
    HandOverReplayed(machine);
}

void WindowHost::WaitForStop(const Machine& machine) {
    for (;;) {
        Clock::time_point until = Clock::now() + KeyWaitSlice;
        WaitUntil(machine, until, false);
    }
}
