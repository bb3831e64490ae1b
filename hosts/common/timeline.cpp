// SPDX-License-Identifier: MIT
#include "hosts/common/timeline.h"

#include <algorithm>
#include <cmath>

#include "machine/host.h"
#include "machine/keys.h"

// Each deadline builds on the last one, not on `now`, so a late wake-up shortens the next wait:
// with deadline 100, now 103 and ms 10, the new deadline is 110 and 7 is returned.
double GameTimeline::BeginDelay(double now, unsigned ms) {
    if (!paced_ || now - deadline_ > MaxBehindMs) deadline_ = now;
    deadline_ += ms;
    paced_ = true;
    emptyPolls_.Reset();
    const double ahead = deadline_ - now;
    // A remainder below minWaitMs_ is not waited for, but it stays in deadline_ and so lengthens
    // the next delay.
    return ahead >= minWaitMs_ && ahead > 0.0 ? ahead : 0.0;
}

bool GameTimeline::EndDelay(unsigned ms) {
    if (ms == 0) return false;
    now_ += ms;
    return true;
}

// The wait has no set length, so the old deadline is dropped and the next delay or tone starts
// from its own `now`.
void GameTimeline::BeginKeyWait() {
    paced_ = false;
    emptyPolls_.Reset();
}

void GameTimeline::EndKeyWait(double waitedMs) {
    const auto ms = static_cast<std::int64_t>(std::llround(waitedMs));
    // Virtual time moves on by at least 1 ms, even when a wait of 0.3 ms rounds to 0.
    now_ += static_cast<std::uint64_t>(std::max<std::int64_t>(1, ms));
}

void GameTimeline::WaitedUntil(std::uint64_t virtualMs) { now_ = std::max(now_, virtualMs); }

bool EmptyPolls::Count() {
    if (++count_ < PollsBeforeWaitingForKey) return false;
    count_ = 0;
    return true;
}

double GameTimeline::StampTone(double now) {
    if (!paced_) {
        deadline_ = now;
        paced_ = true;
        return now;
    }
    // A game that did not wait the last hair of a delay is still on its
    // timeline, a little ahead of the clock.
    return std::clamp(deadline_, now - MaxToneStampAgeMs, now + minWaitMs_);
}

// Keys of one call share the same now_; a full recording does not keep them from the machine.
void GameTimeline::DeliverKeys(Machine& machine, std::span<const KeyStroke> keys) {
    for (const KeyStroke key : keys) {
        if (record_ && RecordingRoom() > 0) {
            recording_.push_back(ScheduledKey{now_, key});
        } else if (record_) {
            recordingFull_ = true;
        }
        DeliverKey(machine, key);
    }
}

void KeySchedule::Add(std::span<const ScheduledKey> keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    // Keys already taken stay in front of next_; stable sorting keeps keys of equal time in the
    // order they were added.
    std::stable_sort(keys_.begin() + static_cast<std::ptrdiff_t>(next_), keys_.end(),
                     [](const ScheduledKey& a, const ScheduledKey& b) { return a.TimeMs < b.TimeMs; });
}

const ScheduledKey* KeySchedule::TakeDue(std::uint64_t ms) {
    if (Done() || keys_[next_].TimeMs > ms) return nullptr;
    return &keys_[next_++];
}

// Takes nothing; stopping at the first later key relies on the order Add keeps.
const ScheduledKey* KeySchedule::PauseBy(std::uint64_t ms) const {
    for (std::size_t i = next_; i < keys_.size() && keys_[i].TimeMs <= ms; ++i) {
        if (keys_[i].Pause) return &keys_[i];
    }
    return nullptr;
}

// Even peeking drops leading pauses for good: "80:pause 90:pause 100:left" answers with left.
const ScheduledKey* KeySchedule::PeekPauseEnd() {
    while (!Done() && keys_[next_].Pause) ++next_;
    return Done() ? nullptr : &keys_[next_];
}

const ScheduledKey* KeySchedule::TakePauseEnd() {
    const ScheduledKey* end = PeekPauseEnd();
    if (end != nullptr) ++next_;
    return end;
}

std::string RecordingText(std::string_view where, std::span<const ScheduledKey> keys, std::uint64_t endedAtMs,
                          const std::optional<RecordedPack>& pack) {
    return KeyFileText("ZubZab: the keys of a game in " + std::string(where) +
                           ", each at the virtual time (ms) at which the game could first read it. Replay: "
                           "zubzab-sim --keys-file, or zubzab --replay.",
                       keys, "the session ended at " + std::to_string(endedAtMs) + " ms", pack);
}
