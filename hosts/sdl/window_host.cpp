// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_host.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

// A wait for a key looks again this often; a key, a pause or a stop wakes
// it sooner.
constexpr Clock::duration KeyWaitSlice = 100ms;

static_assert(SpeakerOutput::MaxStampAge == std::chrono::milliseconds(GameTimeline::MaxToneStampAgeMs),
              "the sound card takes tone changes as old as the timeline stamps them");

}  // namespace

WindowHost::WindowHost(WindowLink& link, SpeakerOutput& speaker, WindowKeys keys)
    : TimelineHost(*this, keys),
      link_(link),
      speaker_(speaker),
      origin_(Clock::now()) {}

double WindowHost::Ms(Clock::time_point at) const {
    return std::chrono::duration<double, std::milli>(at - origin_).count();
}

Clock::time_point WindowHost::At(double ms) const {
    return origin_ + std::chrono::round<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

void WindowHost::WaitUntil(double ms, bool orKey) {
    const Clock::time_point slice = Clock::now() + KeyWaitSlice;
    link_.WaitUntil(ms == HostForever ? slice : At(ms), orKey);
}

void WindowHost::Sound(const SpeakerState& tone, double atMs) {
    // The clamp only keeps the rounding to the clock's ticks in the range
    // the sound card takes.
    const Clock::time_point now = Clock::now();
    speaker_.ToneChanged(tone.Divisor, std::clamp(At(atMs), now - SpeakerOutput::MaxStampAge, now));
}

void WindowHost::Capture(const Machine& machine) {
    if (capturedOnce_ && machine.VideoGeneration == captured_) return;
    link_.Capture(machine);
    captured_ = machine.VideoGeneration;
    capturedOnce_ = true;
}
