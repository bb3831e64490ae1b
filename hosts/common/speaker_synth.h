// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker turned into samples: a band-limited square wave at
// PitClockHz / divisor, at a moderate level, through a gentle low-pass like
// a small speaker cone. Deterministic: the same tone changes at the same
// sample positions give the same samples, however the output is cut into
// blocks. Both hosts use it: the window host from its audio callback, the
// headless host for whole WAV files.

#include <cstdint>
#include <deque>
#include <span>

constexpr int SpeakerSampleRate = 48000;

class SpeakerSynth {
public:
    explicit SpeakerSynth(int sampleRate = SpeakerSampleRate);

    // 0 silences. Setting the divisor already sounding changes nothing, so
    // the wave goes on without a jump in phase; another divisor keeps the
    // phase and changes the pitch from the next sample.
    void SetDivisor(std::uint16_t divisor);
    std::uint16_t Divisor() const { return divisor_; }

    // The next out.size() samples at the current divisor.
    void Render(std::span<std::int16_t> out);

    int SampleRate() const { return sampleRate_; }

private:
    int sampleRate_;
    double smoothing_;             // low-pass coefficient per sample
    std::uint16_t divisor_ = 0;
    double step_ = 0.0;            // cycles per sample
    double phase_ = 0.0;           // 0..1; the wave is high in the first half
    bool starting_ = false;        // the first sample after silence
    double level_ = 0.0;           // low-pass state
};

// Tone changes stamped with the sample position at which they take effect.
struct ToneEvent {
    std::uint64_t Sample = 0;
    std::uint16_t Divisor = 0;
};

// Plays time-stamped tone changes through a synthesiser, block after block.
// A change lands exactly on its sample; one whose sample has already been
// rendered takes effect at the start of the next block.
class ToneSequencer {
public:
    explicit ToneSequencer(int sampleRate = SpeakerSampleRate) : synth_(sampleRate) {}

    // Changes must come in order of their samples.
    void Schedule(ToneEvent event) { pending_.push_back(event); }
    void Render(std::span<std::int16_t> out);

    // Samples rendered so far.
    std::uint64_t Position() const { return position_; }
    int SampleRate() const { return synth_.SampleRate(); }

private:
    SpeakerSynth synth_;
    std::deque<ToneEvent> pending_;
    std::uint64_t position_ = 0;
};

// The sample at which a time in milliseconds falls.
constexpr std::uint64_t SampleAtMs(std::uint64_t ms, int sampleRate = SpeakerSampleRate) {
    return ms * static_cast<std::uint64_t>(sampleRate) / 1000;
}
