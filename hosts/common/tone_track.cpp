// SPDX-License-Identifier: MIT
#include "hosts/common/tone_track.h"

#include <algorithm>

bool ToneTrack::Place(std::uint16_t divisor, std::int64_t atNs, CardClock& clock, std::size_t blockSamples) {
    const auto first = static_cast<std::int64_t>(Position());
    std::int64_t at = clock.SampleAt(atNs);
    // With 1000 samples rendered and a block of 512, sample 1511 is placed and 1512 refused,
    // leaving the track unchanged.
    if (at >= first + static_cast<std::int64_t>(blockSamples)) return false;
    if (at < first) {
        clock.CameLate(atNs, first - at);
        at = first;
    }
    // A change clamped to 1000 still moves to 1005 if the last went there.
    lastSample_ = std::max(static_cast<std::uint64_t>(at), lastSample_);
    sequencer_.Schedule(ToneEvent{lastSample_, divisor});
    lastStampNs_ = atNs;
    sounding_ = divisor;
    if (divisor != 0) clock.Sounded();
    return true;
}

// Leaves lastStampNs_ at the last change that Place accepted.
void ToneTrack::PlaceNow(std::uint16_t divisor) {
    lastSample_ = std::max(Position(), lastSample_);
    sequencer_.Schedule(ToneEvent{lastSample_, divisor});
    sounding_ = divisor;
}
