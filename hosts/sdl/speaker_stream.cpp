// SPDX-License-Identifier: MIT
#include "hosts/sdl/speaker_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double NsPerSecond = 1e9;
// Room for the card to ask a little earlier than it ever did so far, and
// for its clock to run ahead of ours through a long run of notes.
constexpr std::int64_t MarginNs = 7'000'000;
// The card's clock is read in slices of this.
constexpr std::int64_t SliceNs = 100'000'000;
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
// The card's clock is read over at least one second (and at most ten).
constexpr std::int64_t ShortestWindowSlices = 10;
// A second of requests all later than this behind the card's earliest: it
// lost the time. Idle servers' requests wandered by up to 9 ms over a
// second (PulseAudio's periods against our blocks), so the line is above
// that; a loss smaller still is taken back when the ten seconds are over.
constexpr std::int64_t LossNs = 12'000'000;

std::int64_t SamplesToNs(std::int64_t samples) {
    return std::llround(static_cast<double>(samples) * NsPerSecond / SpeakerSampleRate);
}

}  // namespace

SpeakerStream::SpeakerStream(int blockSamples) { SetBlock(blockSamples); }

void SpeakerStream::SetBlock(int blockSamples) {
    // A change may reach the ring MaxStampAge after its stamp, just after the
    // card asked for the block its sample would fall into.
    latencyNs_ = MaxStampAge.count() + SamplesToNs(blockSamples) + MarginNs;
    // PipeWire runs in periods of our block, and so loses whole blocks.
    dryNs_ = SamplesToNs(blockSamples) * 3 / 4;
    ranDry_.store(false, std::memory_order_relaxed);
    reopened_ = started_;
}

void SpeakerStream::ToneChanged(std::uint16_t divisor, Nanos at) {
    latestDivisor_.store(divisor, std::memory_order_relaxed);
    const unsigned write = ringWrite_.load(std::memory_order_relaxed);
    const unsigned read = ringRead_.load(std::memory_order_acquire);
    // Full only if the audio thread has stalled for a long time; the game
    // must never wait for it.
    if (write - read >= RingSize) {
        changesLost_.store(true, std::memory_order_release);
        return;
    }
    ring_[write % RingSize] = Change{at.count(), divisor};
    ringWrite_.store(write + 1, std::memory_order_release);
}

void SpeakerStream::Fill(std::span<std::int16_t> out, Nanos now) noexcept {
    try {
        FollowCard(now.count());
        const bool wasSounding = sounding_ != 0;
        const std::uint64_t scheduledBefore = lastScheduled_;
        ScheduleChanges(out.size());
        if (wasSounding || sounding_ != 0 || lastScheduled_ != scheduledBefore) {
            lastSoundedNs_.store(now.count(), std::memory_order_relaxed);
        }
        sequencer_.Render(out);
    } catch (...) {
        // Nothing may escape into the audio thread; a lost block is silence.
        std::fill(out.begin(), out.end(), std::int16_t{0});
    }
}

void SpeakerStream::FollowCard(std::int64_t nowNs) {
    if (std::exchange(reopened_, false)) {
        // A card opened again is a new stream on its server, read afresh;
        // what the game made until now belonged to the sound before it.
        brokenUntilNs_ = nowNs;
        started_ = false;
        sounded_ = false;
        paced_ = false;
        settled_ = false;
        pendingJump_ = false;
        startLate_ = false;
        slices_.fill(Slice{});
    }
    const std::int64_t quietNs = nowNs - lastFillNs_;
    const bool stalled = started_ && quietNs > StallNs;
    const bool inBurst = started_ && quietNs < BurstGapNs;
    // Stalled while the card still held the first blocks it took, or before
    // the stream sounded at all: nothing was heard yet, so nothing broke.
    const bool heldStart = stalled && (!paced_ || !sounded_) && quietNs <= LongestHeldStartNs;
    lastFillNs_ = nowNs;
    if (heldStart) {
        // What the game made meanwhile plays whole, the note under way goes
        // on, all of it later than usual.
        startLate_ = true;
    } else if (stalled) {
        // Whatever the game made until now belonged to sound the stall broke off.
        brokenUntilNs_ = nowNs;
    }
    if (stalled) {
        // What the card did before says nothing about its clock now.
        slices_.fill(Slice{});
        steadySinceNs_ = nowNs;
        settled_ = false;
    }
    // A new stream's first requests fill the server's buffer at once; the
    // card's pace begins with the first that waited for room. The earliest
    // request so far stands for the card until then.
    if (started_ && !paced_ && !inBurst) {
        paced_ = true;
        slices_.fill(Slice{});
        steadySinceNs_ = nowNs;
        settled_ = false;
    }
    const std::int64_t card = ReadCard(nowNs);
    if (!started_) {
        originNs_ = card;
        started_ = true;
        steadySinceNs_ = nowNs;
        return;
    }
    const std::int64_t behind = card - originNs_;
    if (stalled && behind > StallNs && !(heldStart && sounding_ != 0)) {
        originNs_ = card;
        return;
    }
    if (sounding_ != 0) {
        movedInSilence_ = false;
        return;
    }
    if (startLate_) {
        // Taken back only in a long silence (nothing more has come from the
        // game for a second), so that no rest of a tune is cut short.
        const bool ringEmpty =
            ringRead_.load(std::memory_order_relaxed) == ringWrite_.load(std::memory_order_acquire);
        if (ringEmpty && nowNs - lastChangeNs_ > LongSilenceNs) {
            originNs_ = card;
            startLate_ = false;
        }
        return;
    }
    // Until the stream's sound is under way, and after the card lost time
    // (the sound broke there already), the clock moves all the way at once.
    const bool jump = !settled_ || !paced_ || std::exchange(pendingJump_, false);
    if (behind < FollowLaterNs && behind > -FollowEarlierNs) return;
    if (jump) {
        originNs_ = card;
    } else if (!movedInSilence_) {
        originNs_ += std::clamp(behind, -FollowStepNs, FollowStepNs);
        movedInSilence_ = true;
    }
}

std::int64_t SpeakerStream::ReadCard(std::int64_t nowNs) {
    // This block starts at sample Position(), needed by now.
    const std::int64_t estimate = nowNs - SamplesToNs(static_cast<std::int64_t>(sequencer_.Position()));
    const std::int64_t index = nowNs / SliceNs;
    Slice& slice = slices_[static_cast<std::size_t>(index) % slices_.size()];
    if (slice.Index != index) {
        slice = Slice{index, estimate};
    } else {
        slice.EarliestNs = std::min(slice.EarliestNs, estimate);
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
    if (lastSecond - card > dryNs_) ranDry_.store(true, std::memory_order_relaxed);
    // Far later all through the last second: the card lost that much time
    // (its server starved for a moment, say), and what it did before says
    // nothing about its clock now. Read afresh, and take the loss back in
    // the next silence, which may be the one it happened in.
    if (lastSecond - card > LossNs) {
        for (Slice& s : slices_) {
            if (s.Index <= index - ShortestWindowSlices) s = Slice{};
        }
        steadySinceNs_ = nowNs - 2 * ShortestWindowSlices * SliceNs;
        card = lastSecond;
        pendingJump_ = true;
    }
    return card;
}

std::int64_t SpeakerStream::SampleAt(std::int64_t atNs) const {
    const double ns = static_cast<double>(atNs + latencyNs_ - originNs_);
    return std::llround(ns * SpeakerSampleRate / NsPerSecond);
}

void SpeakerStream::ScheduleChanges(std::size_t blockSamples) {
    const std::uint64_t start = sequencer_.Position();
    const std::uint64_t end = start + blockSamples;
    const unsigned write = ringWrite_.load(std::memory_order_acquire);
    unsigned read = ringRead_.load(std::memory_order_relaxed);
    for (; read != write; ++read) {
        const Change change = ring_[read % RingSize];
        std::int64_t at = SampleAt(change.AtNs);
        // A later block's: it waits in the ring, and a move of the clock
        // before then still applies to it.
        if (at >= static_cast<std::int64_t>(end)) break;
        const auto first = static_cast<std::int64_t>(start);
        if (at < first) {
            // Too late for its place: it plays now, and the changes after it
            // keep their distance to it. Before the stream's first sound (it
            // came before the card was ready) all of it comes later than usual.
            if (change.AtNs > brokenUntilNs_) {
                originNs_ -= SamplesToNs(first - at);
                if (!sounded_) startLate_ = true;
            }
            at = first;
        }
        const std::uint64_t sample = std::max(static_cast<std::uint64_t>(at), lastScheduled_);
        sequencer_.Schedule(ToneEvent{sample, change.Divisor});
        lastScheduled_ = sample;
        lastChangeNs_ = change.AtNs;
        sounding_ = change.Divisor;
        if (sounding_ != 0) settled_ = sounded_ = true;
    }
    ringRead_.store(read, std::memory_order_release);

    if (read == write && changesLost_.exchange(false, std::memory_order_acquire)) {
        const std::uint16_t latest = latestDivisor_.load(std::memory_order_relaxed);
        const std::uint64_t sample = std::max(start, lastScheduled_);
        sequencer_.Schedule(ToneEvent{sample, latest});
        lastScheduled_ = sample;
        sounding_ = latest;
    }
}
