// SPDX-License-Identifier: MIT
#include "hosts/sdl/speaker_stream.h"

#include <algorithm>
#include <cmath>

namespace {

// Room for the card to ask a little earlier than it ever did so far, and
// for its clock to run ahead of ours through a long run of notes.
constexpr SpeakerStream::Nanos Margin = std::chrono::milliseconds(7);

SpeakerStream::Nanos BlockLength(int blockSamples) {
    return SpeakerStream::Nanos(std::llround(blockSamples * 1e9 / SpeakerSampleRate));
}

}  // namespace

SpeakerStream::SpeakerStream(int blockSamples) { SetBlock(blockSamples); }

void SpeakerStream::SetBlock(int blockSamples) {
    // A change may reach the ring MaxStampAge after its stamp, just after the
    // card asked for the block its sample would fall into.
    const Nanos latency = MaxStampAge + BlockLength(blockSamples) + Margin;
    clock_.Open(blockSamples, SpeakerSampleRate, latency.count());
    ranDry_.store(false, std::memory_order_relaxed);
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
        const std::int64_t nowNs = now.count();
        // Nothing new from the game since the last change placed, unless
        // more wait in the ring.
        const bool waiting =
            ringRead_.load(std::memory_order_relaxed) != ringWrite_.load(std::memory_order_acquire);
        clock_.Follow(nowNs, track_.Position(), track_.Sounding(), waiting ? nowNs : track_.LastStampNs());
        if (clock_.RanDry()) ranDry_.store(true, std::memory_order_relaxed);
        const bool wasSounding = track_.Sounding();
        const std::uint64_t placedBefore = track_.LastSample();
        PlaceChanges(out.size());
        if (wasSounding || track_.Sounding() || track_.LastSample() != placedBefore) {
            lastSoundedNs_.store(nowNs, std::memory_order_relaxed);
        }
        track_.Render(out);
    } catch (...) {
        // Nothing may escape into the audio thread; a lost block is silence.
        std::fill(out.begin(), out.end(), std::int16_t{0});
    }
}

void SpeakerStream::PlaceChanges(std::size_t blockSamples) {
    const unsigned write = ringWrite_.load(std::memory_order_acquire);
    unsigned read = ringRead_.load(std::memory_order_relaxed);
    for (; read != write; ++read) {
        const Change change = ring_[read % RingSize];
        if (!track_.Place(change.Divisor, change.AtNs, clock_, blockSamples)) break;
    }
    ringRead_.store(read, std::memory_order_release);
    if (read == write && changesLost_.exchange(false, std::memory_order_acquire)) {
        track_.PlaceNow(latestDivisor_.load(std::memory_order_relaxed));
    }
}
