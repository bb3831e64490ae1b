// SPDX-License-Identifier: MIT
#include "hosts/common/card_clock.h"

#include <algorithm>
#include <cmath>

namespace {

// The card's clock is read in slices of this.
constexpr std::int64_t SliceNs = 100'000'000;
// The card's clock is read over at least one second (and at most ten).
constexpr std::int64_t ShortestWindowSlices = 10;
// A second of requests all later than this behind the card's earliest: it
// lost the time. Idle servers' requests wandered by up to 9 ms over a
// second (PulseAudio's periods against our blocks), so the line is above
// that; a loss smaller still is taken back when the ten seconds are over.
constexpr std::int64_t LossNs = 12'000'000;
// Asked for nothing this long, the card has stalled.
constexpr std::int64_t StallNs = 250'000'000;
// A new stream that stalled before any of it was heard broke nothing: what
// the game made meanwhile is kept whole for a card that came back within
// this. A freshly started PulseAudio takes a new stream's first blocks and
// then nothing until its sink first wakes, two seconds after it started.
constexpr std::int64_t LongestHeldStartNs = 3'000'000'000;
// Longer than any rest of a tune (the title's are 352 ms): the game's quiet
// between two sounds.
constexpr std::int64_t LongSilenceNs = 1'000'000'000;
// Smaller differences from the card's clock are left alone, in silence too:
// a server that once asks a little early to catch up after a late block
// needs its samples no sooner, and the margin covers it; one that asks
// later costs a little latency.
constexpr std::int64_t FollowEarlierNs = 3'000'000;
constexpr std::int64_t FollowLaterNs = 2'000'000;
// Once the stream's sound is under way, a silence moves the clock by at
// most this much, so that no rest changes audibly: enough to follow a
// card's clock that drifts against ours, and what wanders in its requests.
constexpr std::int64_t FollowStepNs = 1'000'000;
// A request this soon after the one before is part of a burst.
constexpr std::int64_t BurstGapNs = 5'000'000;

constexpr double NsPerSecond = 1e9;

std::int64_t SamplesToNs(std::int64_t samples, int sampleRate) {
    return std::llround(static_cast<double>(samples) * NsPerSecond / sampleRate);
}

}  // namespace

void CardRequests::Open(std::int64_t dryNs) {
    dryNs_ = dryNs;
    ranDry_ = false;
}

void CardRequests::Restart(std::int64_t nowNs) {
    slices_.fill(Slice{});
    steadySinceNs_ = nowNs;
}

CardRequests::Reading CardRequests::Read(std::int64_t nowNs, std::int64_t sampleZeroNs) {
    const std::int64_t index = nowNs / SliceNs;
    Slice& slice = slices_[static_cast<std::size_t>(index) % slices_.size()];
    if (slice.Index != index) {
        slice = Slice{index, sampleZeroNs};
    } else {
        slice.EarliestNs = std::min(slice.EarliestNs, sampleZeroNs);
    }
    // Over the last ten seconds: long enough for the pattern of a server's
    // periods against our blocks to have come round. A stream that has only
    // just started is read over the later half of its life (one second at
    // the least).
    const auto window = std::clamp<std::int64_t>((nowNs - steadySinceNs_) / 2 / SliceNs, ShortestWindowSlices,
                                                 static_cast<std::int64_t>(slices_.size()));
    std::int64_t card = std::numeric_limits<std::int64_t>::max();
    std::int64_t lastSecond = card;
    for (const Slice& s : slices_) {
        if (s.Index > index - window) card = std::min(card, s.EarliestNs);
        if (s.Index > index - ShortestWindowSlices) lastSecond = std::min(lastSecond, s.EarliestNs);
    }
    if (lastSecond - card > dryNs_) ranDry_ = true;
    // Far later all through the last second: the card lost that much time
    // (its server starved for a moment, say), and what it did before says
    // nothing about its clock now. Read afresh.
    if (lastSecond - card <= LossNs) return {card, false};
    for (Slice& s : slices_) {
        if (s.Index <= index - ShortestWindowSlices) s = Slice{};
    }
    steadySinceNs_ = nowNs - 2 * ShortestWindowSlices * SliceNs;
    return {lastSecond, true};
}

void CardClock::Open(int blockSamples, int sampleRate, std::int64_t latencyNs) {
    sampleRate_ = sampleRate;
    latencyNs_ = latencyNs;
    // PipeWire runs in periods of our block, and so loses whole blocks.
    requests_.Open(SamplesToNs(blockSamples, sampleRate) * 3 / 4);
    // A card opened again is a new stream on its server, read afresh.
    if (stream_ != Stream::Closed) stream_ = Stream::Reopened;
    silence_ = Silence::Jump;
    heard_ = false;
}

void CardClock::Afresh() {
    if (silence_ != Silence::Late) silence_ = Silence::Jump;
}

void CardClock::Follow(std::int64_t nowNs, std::uint64_t position, bool sounding, std::int64_t idleSinceNs) {
    if (stream_ == Stream::Reopened) {
        // What the game made until now belonged to the sound before it.
        brokenUntilNs_ = nowNs;
        stream_ = Stream::Closed;
    }
    const bool started = stream_ != Stream::Closed;
    const std::int64_t quietNs = nowNs - lastRequestNs_;
    const bool stalled = started && quietNs > StallNs;
    const bool inBurst = started && quietNs < BurstGapNs;
    // Stalled while the card still held the first blocks it took, or before
    // the stream sounded at all: nothing was heard yet, so nothing broke.
    const bool heldStart = stalled && (stream_ == Stream::Filling || !heard_) && quietNs <= LongestHeldStartNs;
    lastRequestNs_ = nowNs;
    if (stalled) {
        // What the card did before says nothing about its clock now.
        requests_.Restart(nowNs);
        Afresh();
    }
    if (heldStart) {
        // What the game made meanwhile plays whole, the note under way goes
        // on, all of it later than usual.
        silence_ = Silence::Late;
    } else if (stalled) {
        // Whatever the game made until now belonged to sound the stall broke off.
        brokenUntilNs_ = nowNs;
    }
    // A new stream's first requests fill the server's buffer at once; the
    // card's pace begins with the first that waited for room. The earliest
    // request so far stands for the card until then.
    if (stream_ == Stream::Filling && !inBurst) {
        stream_ = Stream::Paced;
        requests_.Restart(nowNs);
        Afresh();
    }
    if (!started) requests_.Restart(nowNs);
    // This block starts at sample `position`, needed by now.
    const std::int64_t sampleZeroNs = nowNs - SamplesToNs(static_cast<std::int64_t>(position), sampleRate_);
    const auto [card, lostTime] = requests_.Read(nowNs, sampleZeroNs);
    // The loss is taken back in the next silence, which may be the one it
    // happened in.
    if (lostTime && (silence_ == Silence::Step || silence_ == Silence::Stepped)) silence_ = Silence::Lost;
    if (!started) {
        originNs_ = card;
        stream_ = Stream::Filling;
        return;
    }
    const std::int64_t behind = card - originNs_;
    if (stalled && behind > StallNs && !(heldStart && sounding)) {
        originNs_ = card;
        return;
    }
    if (sounding) {
        if (silence_ == Silence::Stepped) silence_ = Silence::Step;
        return;
    }
    if (silence_ == Silence::Late) {
        // Taken back only in a long silence (nothing more has come from the
        // game for a second), so that no rest of a tune is cut short.
        if (nowNs - idleSinceNs > LongSilenceNs) {
            originNs_ = card;
            silence_ = heard_ ? Silence::Step : Silence::Jump;
        }
        return;
    }
    // Until the stream's sound is under way the clock moves all the way at
    // once; after the card lost time (the sound broke there already), it
    // does so in this silence, and that is this silence's move.
    const bool lost = silence_ == Silence::Lost;
    if (lost) silence_ = Silence::Step;
    if (behind < FollowLaterNs && behind > -FollowEarlierNs) return;
    if (lost) {
        originNs_ = card;
        silence_ = Silence::Stepped;
    } else if (stream_ == Stream::Filling || silence_ == Silence::Jump) {
        originNs_ = card;
    } else if (silence_ == Silence::Step) {
        originNs_ += std::clamp(behind, -FollowStepNs, FollowStepNs);
        silence_ = Silence::Stepped;
    }
}

std::int64_t CardClock::SampleAt(std::int64_t atNs) const {
    const double ns = static_cast<double>(atNs + latencyNs_ - originNs_);
    return std::llround(ns * sampleRate_ / NsPerSecond);
}

void CardClock::CameLate(std::int64_t atNs, std::int64_t samples) {
    // Before the stream's first sound (it came before the card was ready)
    // all of it comes later than usual.
    if (atNs <= brokenUntilNs_) return;
    originNs_ -= SamplesToNs(samples, sampleRate_);
    if (!heard_) silence_ = Silence::Late;
}

void CardClock::Sounded() {
    heard_ = true;
    if (silence_ == Silence::Jump) silence_ = Silence::Step;
}
