// SPDX-License-Identifier: MIT
#pragma once
// The speaker's tone changes, stamped on the steady clock by the game's
// thread, turned into the sound card's stream of samples on the audio
// thread: handed over through a ring that neither side waits on, placed on
// the card's clock (CardClock: when the card plays which sample, and how
// that clock follows the card) and synthesised (ToneTrack).

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

#include "hosts/common/card_clock.h"
#include "hosts/common/speaker_synth.h"
#include "hosts/common/tone_track.h"

class SpeakerStream {
public:
    // Times on the steady clock, since its epoch.
    using Nanos = std::chrono::nanoseconds;

    // A change is handed over at most this long after the moment it is
    // stamped with.
    static constexpr Nanos MaxStampAge = std::chrono::milliseconds(10);

    // The card asks for blocks of `blockSamples` at SpeakerSampleRate.
    explicit SpeakerStream(int blockSamples);
    SpeakerStream(const SpeakerStream&) = delete;
    SpeakerStream& operator=(const SpeakerStream&) = delete;

    // The game's thread: the speaker's divisor changed at `at`.
    void ToneChanged(std::uint16_t divisor, Nanos at);

    // The audio thread: the next block, asked for at `now`.
    void Fill(std::span<std::int16_t> out, Nanos now) noexcept;

    // The game's speaker is off, as far as the changes handed over say.
    bool Silent() const { return latestDivisor_.load(std::memory_order_relaxed) == 0; }

    // The card is opened (again), and asks for blocks of `blockSamples`:
    // its clock is read afresh, and it has not run dry. Only while no block
    // is being filled.
    void SetBlock(int blockSamples);

    // Since the card was opened, its requests fell behind its clock by most
    // of a block all through a second: its server ran dry (seen a second
    // after; on PulseAudio, a wander of its periods against our blocks
    // may look the same).
    bool RanDry() const { return ranDry_.load(std::memory_order_relaxed); }

    // When the card last asked for a block with sound in it.
    Nanos LastSounded() const { return Nanos(lastSoundedNs_.load(std::memory_order_relaxed)); }

    // From a change's stamp to the moment its sample is due at the card.
    Nanos Latency() const { return Nanos(clock_.LatencyNs()); }

private:
    struct Change {
        std::int64_t AtNs = 0;
        std::uint16_t Divisor = 0;
    };

    void PlaceChanges(std::size_t blockSamples);

    // Changes from the game's thread to the audio thread: a single-producer,
    // single-consumer ring, so neither side ever waits for the other. A
    // change stays in it until the block it falls into is filled.
    static constexpr unsigned RingSize = 1024;
    std::array<Change, RingSize> ring_{};
    std::atomic<unsigned> ringWrite_{0};
    std::atomic<unsigned> ringRead_{0};
    // Only if the ring ran full (the audio thread stalled for long): the
    // divisor the game set last, played as soon as the ring is empty.
    std::atomic<bool> changesLost_{false};
    std::atomic<std::uint16_t> latestDivisor_{0};
    // What the audio thread says to the others.
    std::atomic<bool> ranDry_{false};
    std::atomic<std::int64_t> lastSoundedNs_{0};

    // The audio thread's own.
    CardClock clock_;
    ToneTrack track_{SpeakerSampleRate};
};
