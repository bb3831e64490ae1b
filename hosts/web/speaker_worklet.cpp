// SPDX-License-Identifier: MIT
// The page's speaker: the same ToneSequencer as the window's sound and the
// WAV files, built as a small wasm module of its own that the page's audio
// worklet (speaker_worklet.js) runs at the audio context's sample rate. It
// is fed the tone changes stamped on the game's timeline, each at the
// sample where the page placed it.

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "hosts/common/speaker_synth.h"

namespace {

class WorkletSpeaker {
public:
    explicit WorkletSpeaker(int sampleRate) : sequencer_(sampleRate) {}

    // Changes come in order of their samples, counted from the first
    // sample rendered.
    void Schedule(std::uint64_t sample, std::uint16_t divisor) {
        sequencer_.Schedule(ToneEvent{.Sample = sample, .Divisor = divisor});
        lastChange_ = sample;
        lastDivisor_ = divisor;
    }

    // The next `count` samples, as the worklet's output takes them.
    const float* Render(int count) {
        samples_.resize(static_cast<std::size_t>(count));
        output_.resize(samples_.size());
        sequencer_.Render(samples_);
        std::transform(samples_.begin(), samples_.end(), output_.begin(),
                       [](std::int16_t sample) { return static_cast<float>(sample) / 32768.0F; });
        quiet_ = lastDivisor_ == 0 && sequencer_.Position() > lastChange_ &&
                 std::all_of(samples_.begin(), samples_.end(), [](std::int16_t sample) { return sample == 0; });
        return output_.data();
    }

    // The last block was silence, and so is all that follows until the
    // next change.
    bool Quiet() const { return quiet_; }

private:
    ToneSequencer sequencer_;
    std::vector<std::int16_t> samples_;
    std::vector<float> output_;
    std::uint64_t lastChange_ = 0;
    std::uint16_t lastDivisor_ = 0;
    bool quiet_ = true;
};

// The worklet instantiates the module once for its one speaker.
std::unique_ptr<WorkletSpeaker> speaker;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void speaker_open(int sample_rate) { speaker = std::make_unique<WorkletSpeaker>(sample_rate); }

// A double carries the sample: JavaScript has no 64-bit integers without
// BigInt, and a double is exact far beyond any session's length.
EMSCRIPTEN_KEEPALIVE void speaker_schedule(double sample, int divisor) {
    speaker->Schedule(static_cast<std::uint64_t>(std::max(sample, 0.0)), static_cast<std::uint16_t>(divisor));
}

EMSCRIPTEN_KEEPALIVE const float* speaker_render(int count) { return speaker->Render(count); }

EMSCRIPTEN_KEEPALIVE int speaker_quiet() { return speaker->Quiet() ? 1 : 0; }

}  // extern "C"
