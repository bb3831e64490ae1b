// SPDX-License-Identifier: MIT
#pragma once
// The speaker's tone changes placed on the card's clock and synthesised
// into the card's samples, block after block, on the audio thread. A change
// too late for its place plays at the start of the block, and never before
// one placed already.

#include <cstdint>
#include <span>

#include "hosts/common/card_clock.h"
#include "hosts/common/speaker_synth.h"

class ToneTrack {
public:
    explicit ToneTrack(int sampleRate) : sequencer_(sampleRate) {}

    // Places the change stamped `atNs` if it falls into the next
    // `blockSamples`; a later block's is left for then, when a move of the
    // clock still applies to it.
    bool Place(std::uint16_t divisor, std::int64_t atNs, CardClock& clock, std::size_t blockSamples);
    // Places a change at once, whatever its stamp was (one whose stamp was
    // lost).
    void PlaceNow(std::uint16_t divisor);

    // The next block.
    void Render(std::span<std::int16_t> out) { sequencer_.Render(out); }

    // Samples rendered so far.
    std::uint64_t Position() const { return sequencer_.Position(); }
    // The speaker sounds at the end of what was placed.
    bool Sounding() const { return sounding_ != 0; }
    // The sample of the last change placed, and its stamp.
    std::uint64_t LastSample() const { return lastSample_; }
    std::int64_t LastStampNs() const { return lastStampNs_; }

private:
    ToneSequencer sequencer_;
    std::uint64_t lastSample_ = 0;
    std::int64_t lastStampNs_ = 0;
    std::uint16_t sounding_ = 0;
};
