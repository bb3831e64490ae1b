// SPDX-License-Identifier: MIT
#pragma once
// The sound card's clock: when the card plays which sample of its stream,
// read off its requests, and so where a tone change stamped on the host's
// clock plays. Every change plays at its stamp plus one fixed latency.
//
// The card's clock is read off its requests: a block asked for at time t
// from sample P says that P is needed by t, so sample 0 belongs to
// t - P / rate at the earliest. The earliest of these over the last ten
// seconds (over the later half of the stream's life, one second at least,
// while it is younger than twenty) is the card's clock: late requests,
// bursts while a server fills its buffer and blocks cut differently from
// ours all lie above it. A new stream's first requests, which fill the
// server's buffer at once, stand for it only until the first request that
// waited for room. Our clock moves to the card's only where nothing is
// heard, and only by more than a little:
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
// - when the card is opened again, as for a new stream, and what the game
//   made until then plays no later than the new stream's start.
//
// So no note is cut or moved while it sounds, however the server pulls.
// Plain C++ on one thread (the audio thread's), so that the window's
// sound and the page's worklet place their changes alike.

#include <array>
#include <cstdint>
#include <limits>

// The earliest that the card's recent requests gave sample 0, and whether
// they say that it ran dry or lost time.
class CardRequests {
public:
    // A loss by more than `dryNs` says that the card ran dry.
    void Open(std::int64_t dryNs);
    // Forgets what the card did before `nowNs`: it says nothing any more.
    void Restart(std::int64_t nowNs);

    struct Reading {
        std::int64_t CardNs;  // when sample 0 is due, on the card's clock
        bool Lost;            // the card lost time and was read afresh
    };
    // The card asks at `nowNs` for a block whose first sample says that
    // sample 0 is due by `sampleZeroNs`.
    Reading Read(std::int64_t nowNs, std::int64_t sampleZeroNs);

    // Its requests fell behind by most of a block all through a second.
    bool RanDry() const { return ranDry_; }

private:
    // The earliest time that the requests of one slice of time gave sample 0.
    struct Slice {
        std::int64_t Index = std::numeric_limits<std::int64_t>::min();  // none yet
        std::int64_t EarliestNs = 0;
    };

    std::array<Slice, 100> slices_{};
    std::int64_t steadySinceNs_ = 0;  // the first request, or the first after a stall
    std::int64_t dryNs_ = 0;
    bool ranDry_ = false;
};

class CardClock {
public:
    // The card is opened (again), with blocks of `blockSamples` at
    // `sampleRate`; a change is due at the card `latencyNs` after its
    // stamp. Its clock is read afresh, and it has not run dry.
    void Open(int blockSamples, int sampleRate, std::int64_t latencyNs);

    // The card asks at `nowNs` for the block from sample `position`; the
    // speaker sounds at the end of the blocks so far (`sounding`), and the
    // game has made nothing new since `idleSinceNs`.
    void Follow(std::int64_t nowNs, std::uint64_t position, bool sounding, std::int64_t idleSinceNs);

    // The sample at which a change stamped `atNs` is due.
    std::int64_t SampleAt(std::int64_t atNs) const;
    // The change stamped `atNs` came `samples` too late for its place and
    // plays at once: the ones after it keep their distance to it.
    void CameLate(std::int64_t atNs, std::int64_t samples);
    // A note was placed.
    void Sounded();

    bool RanDry() const { return requests_.RanDry(); }
    std::int64_t LatencyNs() const { return latencyNs_; }

private:
    // How far the card's stream has got.
    enum class Stream {
        Closed,    // not asked for anything since it was first opened
        Reopened,  // opened again: the next request is a new stream's
        Filling,   // its first requests fill the server's buffer at once
        Paced,     // it asks at its own pace
    };
    // What the next silence does to our clock.
    enum class Silence {
        Jump,     // nothing sounded since the card was read afresh: all the way
        Lost,     // the card lost time: all the way
        Step,     // the sound is under way: a step at most
        Stepped,  // ... and this silence has had its step
        Late,     // the first sound came late: all the way in a long silence
    };

    void Afresh();

    CardRequests requests_;
    int sampleRate_ = 0;
    std::int64_t latencyNs_ = 0;
    std::int64_t originNs_ = 0;  // when sample 0 is due, on our clock
    std::int64_t lastRequestNs_ = 0;
    // Changes stamped before the card came back from its last stall belong
    // to sound the stall broke off.
    std::int64_t brokenUntilNs_ = std::numeric_limits<std::int64_t>::min();
    Stream stream_ = Stream::Closed;
    Silence silence_ = Silence::Jump;
    bool heard_ = false;  // a note sounded since the card was opened
};
