// SPDX-License-Identifier: MIT
// How fast the headless host runs virtual time. The counters give virtual
// milliseconds per real second and the speed-up over real time (virtual
// seconds per real second); play must run at least 1000 times real time.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "hosts/common/rgb_picture.h"
#include "hosts/common/speaker_synth.h"
#include "hosts/headless/headless_run.h"
#include "machine/frame.h"
#include "machine/keys.h"
#include "services/console.h"

namespace {

// Runs `program` in a fresh run until `untilMs` and returns the virtual
// time reached.
std::uint64_t RunFor(std::uint64_t untilMs, const std::vector<ScheduledKey>& keys,
                     const std::function<void()>& program) {
    HeadlessRun run({.Keys = keys, .UntilMs = untilMs});
    return run.Run(program).TimeMs;
}

// The whole program in a fresh run.
std::uint64_t RunProgramFor(std::uint64_t untilMs, const std::vector<ScheduledKey>& keys) {
    HeadlessRun run({.Keys = keys, .UntilMs = untilMs});
    return run.Run().TimeMs;
}

void ReportVirtualTime(benchmark::State& state, std::uint64_t virtualMs) {
    state.counters["virtual_ms_per_s"] = benchmark::Counter(static_cast<double>(virtualMs), benchmark::Counter::kIsRate);
    state.counters["speedup"] = benchmark::Counter(static_cast<double>(virtualMs) / 1000.0, benchmark::Counter::kIsRate);
}

// The title screen's pace: a 32 ms delay and a key test per tick.
void BM_DelayLoop(benchmark::State& state) {
    std::uint64_t virtualMs = 0;
    for (auto _ : state) {
        virtualMs += RunFor(600000, {}, [] {
            for (;;) {
                Delay(static_cast<unsigned>(32));
                benchmark::DoNotOptimize(KeyPressed());
            }
        });
    }
    ReportVirtualTime(state, virtualMs);
}
BENCHMARK(BM_DelayLoop)->Unit(benchmark::kMillisecond);

// The console side of a play step: two key tests and reads, a click now and
// then, a 12 ms delay. The drawing of the real step comes on top.
void BM_PlayStepConsole(benchmark::State& state) {
    std::vector<ScheduledKey> keys;
    for (std::uint64_t t = 500; t < 600000; t += 700) keys.push_back({t, (t / 700) % 2 ? LeftKey : RightKey});
    std::uint64_t virtualMs = 0;
    for (auto _ : state) {
        virtualMs += RunFor(600000, keys, [] {
            for (int step = 0;; ++step) {
                for (int paddle = 0; paddle < 2; ++paddle) {
                    if (KeyPressed()) benchmark::DoNotOptimize(ReadKey());
                }
                if (step % 40 == 0) Sound(1500);
                if (step % 40 == 1) NoSound();
                Delay(12);
            }
        });
    }
    ReportVirtualTime(state, virtualMs);
}
BENCHMARK(BM_PlayStepConsole)->Unit(benchmark::kMillisecond);

// The whole program for a minute, mostly in play: a space every second gets
// past the first prompt and starts a new game whenever the title shows.
void BM_WholeProgramMinute(benchmark::State& state) {
    std::vector<ScheduledKey> keys;
    for (std::uint64_t t = 500; t < 60000; t += 1000) keys.push_back({t, SpaceKey});
    std::uint64_t virtualMs = 0;
    for (auto _ : state) virtualMs += RunProgramFor(60000, keys);
    ReportVirtualTime(state, virtualMs);
}
BENCHMARK(BM_WholeProgramMinute)->Unit(benchmark::kMillisecond);

// The synthesiser in the window's audio callback: samples per second.
void BM_SpeakerSynth(benchmark::State& state) {
    SpeakerSynth synth;
    synth.SetDivisor(2711);
    std::vector<std::int16_t> block(1024);
    for (auto _ : state) {
        synth.Render(block);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_SpeakerSynth);

// The RGB picture of a frame of each kind, as zubzab-sim makes it for a
// shot.
void BM_RgbPicture(benchmark::State& state) {
    Machine machine;
    machine.Mode = state.range(0) ? VideoMode::Graphics : VideoMode::Text;
    const Frame frame = FrameOf(machine);
    for (auto _ : state) benchmark::DoNotOptimize(RgbPictureOf(frame, true));
}
BENCHMARK(BM_RgbPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
