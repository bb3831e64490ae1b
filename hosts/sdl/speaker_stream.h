// SPDX-License-Identifier: MIT
#pragma once
// The speaker's tone changes, stamped on the steady clock by the game's
// thread, turned into the sound card's stream of samples on the audio thread.
//
// Every change plays at its stamp plus one fixed latency, on a clock that
// maps sample positions to steady-clock time. That clock is read off the
// card's requests: a block asked for at time t from sample P says that P is
// needed by t, so sample 0 belongs to t - P / rate at the earliest. The
// earliest of these over the last ten seconds (over the later half of the
// stream's life, one second at least, while it is younger than twenty) is
// the card's clock: late requests, bursts while a server fills its buffer
// and blocks cut differently from ours all lie above it. A new stream's
// first requests, which fill the server's buffer at once, stand for it only
// until the first request that waited for room. Our clock moves to the
// card's only where nothing is heard, and only by more than a little:
//
// - before the stream's first note, to wherever the card's clock is;
// - once the sound is under way, by at most a millisecond in each silence
//   (slow drift, the wander of a server's requests), so that no rest
//   changes audibly;
// - when the card lost more than about ten milliseconds (its server ran
//   dry, so the sound broke there), all the way in the first silence after
//   the loss was seen, a second after it, which may be the silence it
//   happened in;
// - when the card asked for nothing for longer than a quarter of a second
//   and lost that much time (the machine was suspended, the server started
//   late or went away): the clock starts afresh at once, as the sound was
//   broken anyway, and what the game made until then plays no later than
//   the card's return; but a new stream that had not been heard yet (a
//   freshly started server's sink wakes two seconds after it started)
//   broke nothing, and what the game made meanwhile plays whole from the
//   card's return, at most three seconds of it;
// - when a change comes too late for its place, it plays at once and the
//   changes after it keep their distance to it;
// - when the stream's first sound came later than usual so (it came before
//   the card was ready), all the way in the first silence longer than a
//   second, so that no rest of a tune is cut short;
// - when the card is opened again (SetBlock), as for a new stream, and what
//   the game made until then plays no later than the new stream's start.
//
// So no note is cut or moved while it sounds, however the server pulls.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <span>

#include "hosts/common/speaker_synth.h"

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
    Nanos Latency() const { return Nanos(latencyNs_); }

private:
    struct Change {
        std::int64_t AtNs = 0;
        std::uint16_t Divisor = 0;
    };
    // The earliest time that the requests of one slice of time gave sample 0.
    struct Slice {
        std::int64_t Index = std::numeric_limits<std::int64_t>::min();  // none yet
        std::int64_t EarliestNs = 0;
    };

    void FollowCard(std::int64_t nowNs);
    // The card's clock: the earliest that its recent requests gave sample 0.
    std::int64_t ReadCard(std::int64_t nowNs);
    void ScheduleChanges(std::size_t blockSamples);
    std::int64_t SampleAt(std::int64_t atNs) const;

    std::int64_t latencyNs_ = 0;
    std::int64_t dryNs_ = 0;  // a loss that says the card ran dry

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
    std::atomic<bool> ranDry_{false};
    std::atomic<std::int64_t> lastSoundedNs_{0};

    // The audio thread's own.
    ToneSequencer sequencer_{SpeakerSampleRate};
    std::int64_t originNs_ = 0;     // when sample 0 is due, on our clock
    bool started_ = false;
    bool sounded_ = false;        // a note sounded since the card was opened
    bool reopened_ = false;       // SetBlock: the next request is a new stream's
    std::int64_t lastFillNs_ = 0;
    // Changes stamped before the card came back from its last stall belong
    // to sound the stall broke off.
    std::int64_t brokenUntilNs_ = std::numeric_limits<std::int64_t>::min();
    bool paced_ = false;           // a request came at the card's pace, after the first burst
    bool settled_ = false;         // a note sounded since the clock was last read afresh
    bool pendingJump_ = false;     // the card lost time: follow it all the way in the next silence
    bool startLate_ = false;       // the stream's first sound came later than usual
    std::int64_t lastChangeNs_ = 0;  // the stamp of the last change scheduled
    bool movedInSilence_ = false;  // the clock moved a step in the silence under way
    std::int64_t steadySinceNs_ = 0;  // the first request, or the first after a stall
    std::array<Slice, 100> slices_{};
    std::uint64_t lastScheduled_ = 0;
    std::uint16_t sounding_ = 0;    // the divisor at the end of the last block
};
