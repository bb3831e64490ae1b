// SPDX-License-Identifier: MIT
#include "hosts/common/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "machine/machine.h"

namespace {

// About a quarter of full scale: clearly audible, never harsh.
constexpr double Amplitude = 9000.0;
// A small cone rolls off the top; one gentle pole is enough to take the
// edge off the square wave without dulling it.
constexpr double CutoffHz = 5000.0;

// The correction that turns a hard step of the wave into a band-limited one,
// for a step at phase 0 of a wave advancing `dt` cycles per sample.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sampleRate)
    : sampleRate_(sampleRate),
      smoothing_(1.0 - std::exp(-2.0 * std::numbers::pi * CutoffHz / sampleRate)) {}

void SpeakerSynth::SetDivisor(std::uint16_t divisor) {
    if (divisor == divisor_) return;
    if (divisor_ == 0) {
        phase_ = 0.0;
        starting_ = true;
    }
    divisor_ = divisor;
    step_ = divisor == 0 ? 0.0 : static_cast<double>(PitClockHz) / divisor / sampleRate_;
}

void SpeakerSynth::Render(std::span<std::int16_t> out) {
    // At or above half the sample rate a square wave cannot be drawn at all;
    // the speaker could not have been heard there either.
    const bool audible = divisor_ != 0 && step_ < 0.5;
    for (std::int16_t& sample : out) {
        double wave = 0.0;
        if (audible) {
            wave = phase_ < 0.5 ? 1.0 : -1.0;
            // The first rising edge comes out of silence, a step of half the
            // size of the others.
            wave += (starting_ ? 0.5 : 1.0) * PolyBlep(phase_, step_);
            double half = phase_ + 0.5;
            if (half >= 1.0) half -= 1.0;
            wave -= PolyBlep(half, step_);
            starting_ = false;
            phase_ += step_;
            if (phase_ >= 1.0) phase_ -= 1.0;
        }
        level_ += smoothing_ * (wave * Amplitude - level_);
        // Let the decay after a tone end at a true zero instead of creeping
        // through denormals for ever.
        if (std::abs(level_) < 1e-6) level_ = 0.0;
        sample = static_cast<std::int16_t>(std::lround(std::clamp(level_, -32768.0, 32767.0)));
    }
}

void ToneSequencer::Render(std::span<std::int16_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        while (!pending_.empty() && pending_.front().Sample <= position_) {
            synth_.SetDivisor(pending_.front().Divisor);
            pending_.pop_front();
        }
        std::size_t count = out.size() - done;
        if (!pending_.empty()) {
            count = static_cast<std::size_t>(std::min<std::uint64_t>(count, pending_.front().Sample - position_));
        }
        synth_.Render(out.subspan(done, count));
        done += count;
        position_ += count;
    }
}
