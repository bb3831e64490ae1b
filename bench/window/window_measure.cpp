// Measurements of the window host with the real window, keyboard path and
// sound output, driven the way the game drives them. Run by
// scripts/measure-window, which provides the display and types the keys.
//
//   zubzab-window-measure pace SECONDS       Delay 5, 5, 2 per step, the picture changing every step
//   zubzab-window-measure title SECONDS      Delay 32 per tick
//   zubzab-window-measure poll SECONDS       KeyPressed in a tight loop
//   zubzab-window-measure keys COUNT         play steps; Left/Right keys from outside turn a block
//   zubzab-window-measure clicks COUNT       3 ms clicks every 50 ms into SDL's disk audio file
//   zubzab-window-measure picture 0          a test card until ESC, for screenshots

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/sdl/window_session.h"
#include <mutex>
#include "platform/speaker_synth.h"
#include "platform/sdl/stop_signals.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Something that moves every step, as the ball does.
void StepPicture(Machine& machine, int step) {
    const int x = 10 + step % 300;
    machine.Pixel(x, 100) = 3;
    machine.Pixel(x == 10 ? 309 : x - 1, 100) = 0;
    machine.VideoChanged();
}

void EnterGraphics(Machine& machine) {
    machine.Mode = VideoMode::Graphics;
    machine.Palette = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF}, Rgb{0xFF, 0xFF, 0xFF}};
    machine.Framebuffer.fill(0);
    machine.VideoChanged();
    // The first pictures warm the renderer up (shaders, textures); that is
    // start-up, not the cost of running.
    for (int i = 0; i < 5; ++i) {
        StepPicture(machine, i);
        Delay(100);
    }
}


void Report(const char* what, double value, const char* unit) { std::printf("%-34s %12.3f %s\n", what, value, unit); }

int Pace(const WindowSession& session, double seconds) {
    Machine& machine = TheMachine();
    EnterGraphics(machine);
    const int steps = static_cast<int>(seconds * 1000 / 12);
    const double cpu0 = CpuSeconds();
    const std::uint64_t frames0 = session.Presents().Frames.load();
    const Clock::time_point start = Clock::now();
    for (int step = 0; step < steps; ++step) {
        StepPicture(machine, step);
        KeyPressed();
        Delay(5);
        KeyPressed();
        Delay(5);
        Delay(2);
    }
    const Clock::duration elapsed = Clock::now() - start;
    const double delays = steps * 0.012;
    Report("play steps", steps, "");
    Report("sum of the delays", delays, "s");
    Report("elapsed", Seconds(elapsed), "s");
    Report("elapsed / delays - 1", (Seconds(elapsed) / delays - 1) * 100, "%");
    Report("CPU of this process", (CpuSeconds() - cpu0) / Seconds(elapsed) * 100, "% of a core");
    Report("pictures shown", static_cast<double>(session.Presents().Frames.load() - frames0) / Seconds(elapsed), "per s");
    Report("one present (running average)", static_cast<double>(session.Presents().CostNs.load()) / 1e6, "ms");
    return 0;
}

int Title(double seconds) {
    Machine& machine = TheMachine();
    EnterGraphics(machine);
    const int ticks = static_cast<int>(seconds * 1000 / 32);
    const double cpu0 = CpuSeconds();
    const Clock::time_point start = Clock::now();
    for (int tick = 0; tick < ticks && !KeyPressed(); ++tick) Delay(32);
    const Clock::duration elapsed = Clock::now() - start;
    Report("title ticks", ticks, "");
    Report("elapsed / delays - 1", (Seconds(elapsed) / (ticks * 0.032) - 1) * 100, "%");
    Report("CPU of this process", (CpuSeconds() - cpu0) / Seconds(elapsed) * 100, "% of a core");
    return 0;
}

int PollLoop(double seconds) {
    Machine& machine = TheMachine();
    EnterGraphics(machine);
    const double cpu0 = CpuSeconds();
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    long polls = 0;
    while (Clock::now() < end) {
        if (KeyPressed()) ReadKey();
        ++polls;
    }
    const Clock::duration elapsed = Clock::now() - start;
    Report("KeyPressed calls", static_cast<double>(polls), "");
    Report("CPU of this process", (CpuSeconds() - cpu0) / Seconds(elapsed) * 100, "% of a core");
    return 0;
}

// When each key came out of the display connection (on the window's thread).
std::mutex arrivalsMutex;
std::deque<Clock::time_point> keyArrivals;

int SDLCALL NoteKeyArrival(void*, SDL_Event* event) {
    if (event->type == SDL_KEYDOWN && event->key.repeat == 0 &&
        (event->key.keysym.scancode == SDL_SCANCODE_LEFT || event->key.keysym.scancode == SDL_SCANCODE_RIGHT)) {
        const std::lock_guard lock(arrivalsMutex);
        keyArrivals.push_back(Clock::now());
    }
    return 1;
}

Clock::time_point FromNs(std::int64_t ns) { return Clock::time_point(std::chrono::nanoseconds(ns)); }

int Keys(const WindowSession& session, int count) {
    Machine& machine = TheMachine();
    EnterGraphics(machine);
    SDL_AddEventWatch(NoteKeyArrival, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<double> latencies, untilStart;
    std::uint64_t waitingFor = 0;  // the generation that shows the last effect
    Clock::time_point arrival{};
    bool right = false;
    // The paddle's read: one code per call, as MovePaddle does.
    auto movePaddle = [&] {
        if (!KeyPressed()) return;
        const std::uint8_t code = ReadKey();
        if (code == 27) count = 0;
        if (code != 75 && code != 77) return;
        right = code == 77;
        for (int y = 90; y < 110; ++y) {
            for (int x = 150; x < 170; ++x) machine.Pixel(x, y) = right ? 2 : 1;
        }
        machine.VideoChanged();
        const std::lock_guard lock(arrivalsMutex);
        if (!keyArrivals.empty()) {
            arrival = keyArrivals.front();
            keyArrivals.pop_front();
            waitingFor = machine.VideoGeneration;
        }
    };
    auto check = [&] {
        if (waitingFor != 0 && session.Presents().Generation.load() >= waitingFor) {
            latencies.push_back(Milliseconds(FromNs(session.Presents().LastAtNs.load()) - arrival));
            untilStart.push_back(Milliseconds(FromNs(session.Presents().LastStartNs.load()) - arrival));
            waitingFor = 0;
        }
    };
    int step = 0;
    while (static_cast<int>(latencies.size()) < count) {
        StepPicture(machine, step++);
        movePaddle();
        Delay(5);
        check();
        movePaddle();
        Delay(5);
        check();
        Delay(2);
        check();
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(untilStart.begin(), untilStart.end());
    if (latencies.empty()) return 1;
    Report("key to present begun, median", untilStart[untilStart.size() / 2], "ms");
    Report("key to present begun, worst", untilStart.back(), "ms");
    double sum = 0;
    for (double l : latencies) sum += l;
    Report("keys measured", static_cast<double>(latencies.size()), "");
    Report("key to picture, median", latencies[latencies.size() / 2], "ms");
    Report("key to picture, mean", sum / static_cast<double>(latencies.size()), "ms");
    Report("key to picture, 90th percentile", latencies[latencies.size() * 9 / 10], "ms");
    Report("key to picture, worst", latencies.back(), "ms");
    Report("budget: frame + play step", 1000.0 / 60 + 12, "ms");
    return 0;
}

// A test card for looking at the window: one-pixel rows and columns in
// turn, a circle and a square that must look round and square at 4:3,
// text in the bitmap and the stroked font. Stays until ESC.
void TestCard() {
    if (RegisterGraphDriver(BuiltInCgaDriver()) < 0 || RegisterGraphFont(BuiltInSansFont()) < 0) {
        std::fprintf(stderr, "picture: the built-in driver or font did not register\n");
        return;
    }
    InitGraph(CGA, CGAC1, "");
    SetColor(3);
    Rectangle(0, 0, 319, 199);
    for (int y = 10; y < 60; ++y) {
        SetColor(1 + y % 2);
        Line(10, y, 149, y);
    }
    for (int x = 10; x < 150; ++x) {
        SetColor(x % 2 == 0 ? 1 : 3);
        Line(x, 70, x, 109);
    }
    SetColor(3);
    Circle(235, 60, 45);
    Rectangle(195, 120, 274, 186);  // 80 x 67 pixels: square at 4:3
    SetColor(2);
    OutTextXY(10, 125, "ZubZab 320x200 at 4:3");
    SetTextStyle(SansSerifFont, HorizDir, 4);
    SetColor(1);
    OutTextXY(10, 140, "ZubZab");
    while (ReadKey() != 27) {
    }
}

// A high click: its periods are short, so that
// the detector finds its ends to a fraction of a millisecond.
constexpr unsigned ClickHz = 4000;

void PlayClicks(int count) {
    Delay(200);
    for (int i = 0; i < count; ++i) {
        Sound(ClickHz);
        Delay(3);
        NoSound();
        Delay(47);
    }
    Delay(300);
}

// Reads back what came out of SDL's disk audio driver: onsets and ends of
// the clicks.
struct Clicks {
    std::vector<double> Lengths;  // ms above the threshold
    std::vector<double> Gaps;     // ms from onset to onset
};

Clicks FindClicks(const std::vector<std::int16_t>& samples) {
    Clicks clicks;
    long lastOnset = -1;
    const int threshold = 1000;
    for (std::size_t i = 0; i < samples.size();) {
        if (std::abs(samples[i]) < threshold) {
            ++i;
            continue;
        }
        // A click: sound until 2 ms pass without anything above the threshold.
        const std::size_t onset = i;
        std::size_t last = i;
        while (i < samples.size() && i - last < 96) {
            if (std::abs(samples[i]) >= threshold) last = i;
            ++i;
        }
        clicks.Lengths.push_back(static_cast<double>(last - onset + 1) * 1000.0 / SpeakerSampleRate);
        if (lastOnset >= 0) {
            clicks.Gaps.push_back(static_cast<double>(static_cast<long>(onset) - lastOnset) * 1000.0 / SpeakerSampleRate);
        }
        lastOnset = static_cast<long>(onset);
    }
    return clicks;
}

void Summary(const char* what, std::vector<double> v) {
    if (v.empty()) {
        std::printf("%-34s none\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    std::printf("%-34s n=%zu min %.3f median %.3f mean %.3f max %.3f ms\n", what, v.size(), v.front(), v[v.size() / 2],
                sum / static_cast<double>(v.size()), v.back());
}

int AnalyseClicks(const char* file, int count) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    const Clicks measured = FindClicks(samples);

    // The same clicks placed exactly on their samples, through the same
    // synthesiser and the same detector: what perfect timing would show.
    ToneSequencer exact;
    const std::uint16_t divisor = static_cast<std::uint16_t>(1193181 / ClickHz);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t onset = SampleAtMs(200 + 50 * static_cast<std::uint64_t>(i));
        exact.Schedule(ToneEvent{onset, divisor});
        exact.Schedule(ToneEvent{onset + SampleAtMs(3), 0});
    }
    std::vector<std::int16_t> reference(SampleAtMs(500 + 50 * static_cast<std::uint64_t>(count)));
    exact.Render(reference);
    const Clicks ideal = FindClicks(reference);

    Summary("click length, window program", measured.Lengths);
    Summary("click length, exact timing", ideal.Lengths);
    Summary("onset to onset, window program", measured.Gaps);
    Summary("onset to onset, exact timing", ideal.Gaps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zubzab-window-measure pace|title|poll SECONDS | keys|clicks COUNT | picture 0\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const StopSignals stopSignals;
    const std::string what = argv[1];
    const double amount = std::atof(argv[2]);
    const char* audioFile = std::getenv("SDL_DISKAUDIOFILE");
    int status = 0;
    try {
        WindowSession session;
        std::printf("%-34s %s\n", "renderer", session.View().RendererName());
        if (what == "clicks") {
            if (audioFile == nullptr || !session.Speaker().Playing()) {
                std::fprintf(stderr, "clicks: needs SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE\n");
                return 2;
            }
            Report("latency, change to its sample", static_cast<double>(session.Speaker().Latency().count()) / 1000, "ms");
            Report("block", session.Speaker().BlockSamples() * 1000.0 / SpeakerSampleRate, "ms");
        }
        std::fflush(stdout);
        session.Run([&] {
            if (what == "pace") status = Pace(session, amount);
            else if (what == "title") status = Title(amount);
            else if (what == "poll") status = PollLoop(amount);
            else if (what == "keys") status = Keys(session, static_cast<int>(amount));
            else if (what == "clicks") PlayClicks(static_cast<int>(amount));
            else if (what == "picture") TestCard();
            else {
                std::fprintf(stderr, "unknown measurement %s\n", what.c_str());
                status = 2;
            }
            TextMode(C80);
        });
        if (what == "clicks") status = AnalyseClicks(audioFile, static_cast<int>(amount));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zubzab-window-measure: %s\n", failure.what());
        status = 1;
    }
    SDL_Quit();
    return status;
}
