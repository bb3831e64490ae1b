#include "platform/sdl/sdl_host.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/keys.h"
#include "platform/sdl/key_translation.h"
#include "platform/sdl/stop_signals.h"
#include "platform/video_out.h"

namespace {

using namespace std::chrono_literals;
using Clock = SdlHost::Clock;

// At most about 60 pictures a second: more would only cost time.
constexpr Clock::duration FramePeriod = 16667us;
// A picture that found no gap in the delays is shown after this anyway.
constexpr Clock::duration MaxHeldBack = 50ms;
// Behind the chain of delays by more than this (the window was dragged,
// the machine was busy), the chain starts afresh instead of rushing.
constexpr Clock::duration MaxBehind = 50ms;
// No single wait is longer, so that a stop signal is seen at once.
constexpr Clock::duration WaitSlice = 10ms;
// SDL's waits count whole milliseconds; the last stretch before a deadline
// is slept precisely instead.
constexpr Clock::duration PreciseTail = 2ms;
// A program that polls the keyboard this often in a row without a delay is
// waiting for a key: from then on each poll waits a little for input.
constexpr unsigned PollsBeforeWaiting = 100;
constexpr Clock::duration PollWait = 5ms;
// The text cursor blinks as the CGA's did: 8 frames on, 8 frames off.
constexpr Clock::duration BlinkHalfPeriod = 133ms;

constexpr Clock::time_point Never = Clock::time_point::max();

}  // namespace

SdlHost::SdlHost(Machine& machine, ScreenView& view, SpeakerOutput& speaker)
    : machine_(machine), view_(view), speaker_(speaker), started_(Clock::now()) {
    SDL_StartTextInput();
}

void SdlHost::Sleep(unsigned ms) {
    Clock::time_point now = Clock::now();
    // Each delay ends where the one before it should have ended, so the
    // lateness of waking up never adds up over many short delays.
    if (!paced_ || now - deadline_ > MaxBehind) deadline_ = now;
    deadline_ += std::chrono::milliseconds(ms);
    paced_ = true;
    emptyPolls_ = 0;
    for (;;) {
        TakeEvents();
        now = Clock::now();
        PresentIfDue(now, deadline_);
        now = Clock::now();
        if (now >= deadline_) return;
        WaitUntil(NextShowing(now, deadline_));
    }
}

void SdlHost::Poll() {
    TakeEvents();
    if (!machine_.Keys.Empty()) {
        emptyPolls_ = 0;
        return;
    }
    if (emptyPolls_ < PollsBeforeWaiting) {
        ++emptyPolls_;
        // Polls between the delays of play leave the showing to the delays.
        if (!paced_) PresentIfDue(Clock::now(), Never);
        return;
    }
    paced_ = false;
    const Clock::time_point now = Clock::now();
    PresentIfDue(now, Never);
    WaitUntil(NextShowing(now, now + PollWait));
}

void SdlHost::WaitForKey() {
    paced_ = false;
    emptyPolls_ = 0;
    for (;;) {
        TakeEvents();
        if (!machine_.Keys.Empty()) return;
        const Clock::time_point now = Clock::now();
        PresentIfDue(now, Never);
        WaitUntil(NextShowing(now, now + WaitSlice));
    }
}

void SdlHost::ToneChanged(const SpeakerState& tone) { speaker_.ToneChanged(tone.Divisor, Clock::now()); }

void SdlHost::ProgramEnding(int) { Finish(); }

void SdlHost::Finish() {
    if (finished_) return;
    finished_ = true;
    speaker_.Silence();
    // The closing notice stays in the terminal, as it stayed on the PC's
    // screen after the program had gone.
    const std::string text = TextScreenForTerminal(machine_, isatty(STDOUT_FILENO) == 1);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void SdlHost::TakeEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) TakeEvent(event);
    if (StopSignals::Raised()) throw HostStop{0};
}

void SdlHost::TakeEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: throw HostStop{0};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw HostStop{0};
            windowDirty_ = true;
            return;
        case SDL_RENDER_DEVICE_RESET:
            view_.ForgetTextures();
            windowDirty_ = true;
            return;
        case SDL_RENDER_TARGETS_RESET: windowDirty_ = true; return;
        default: break;
    }
    for (const KeyInput& input : TranslateKeyEvent(event)) {
        if (input.What == KeyInput::Kind::ToggleFullScreen) {
            view_.ToggleFullScreen();
            windowDirty_ = true;
        } else {
            // A key that finds the buffer full is lost, as on the PC.
            DeliverKey(machine_, input.Stroke);
            emptyPolls_ = 0;
        }
    }
}

void SdlHost::WaitUntil(Clock::time_point until) {
    const Clock::time_point now = Clock::now();
    if (until <= now) return;
    const Clock::duration left = std::min<Clock::duration>(until - now, WaitSlice + PreciseTail);
    if (left <= PreciseTail) {
        std::this_thread::sleep_until(until);
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left - PreciseTail).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long long>(1, ms))) == 1) TakeEvent(event);
}

bool SdlHost::CursorOn(Clock::time_point now) const { return ((now - started_) / BlinkHalfPeriod) % 2 == 0; }

bool SdlHost::PictureChanged(Clock::time_point now) const {
    if (windowDirty_ || presents_.Frames == 0 || machine_.VideoGeneration != presents_.Generation) return true;
    return machine_.Mode == VideoMode::Text && CursorOn(now) != shownCursor_;
}

Clock::time_point SdlHost::PresentTime(Clock::time_point now, Clock::time_point limit) const {
    if (!PictureChanged(now)) return Never;
    const Clock::time_point due = presents_.Frames == 0 ? now : std::max(now, lastStart_ + FramePeriod);
    const Clock::time_point since = changeSeen_ ? changedSince_ : now;
    if (due - since >= MaxHeldBack) return due;
    // Presenting must not stretch the wait it happens in.
    if (limit == Never || due + presents_.Cost <= limit) return due;
    return Never;
}

void SdlHost::PresentIfDue(Clock::time_point now, Clock::time_point limit) {
    if (!PictureChanged(now)) {
        changeSeen_ = false;
        return;
    }
    if (!changeSeen_) {
        changeSeen_ = true;
        changedSince_ = now;
    }
    if (PresentTime(now, limit) > now) return;

    lastStart_ = Clock::now();
    const bool cursor = CursorOn(lastStart_);
    const std::uint64_t generation = machine_.VideoGeneration;
    view_.Show(RenderScreen(machine_, cursor));
    const Clock::time_point end = Clock::now();

    const Clock::duration cost = end - lastStart_;
    presents_.Cost = presents_.Frames == 0 ? cost : (presents_.Cost * 7 + cost) / 8;
    ++presents_.Frames;
    presents_.Generation = generation;
    presents_.LastAt = end;
    shownCursor_ = cursor;
    windowDirty_ = false;
    changeSeen_ = false;
}

Clock::time_point SdlHost::NextShowing(Clock::time_point now, Clock::time_point until) const {
    Clock::time_point next = std::min(until, PresentTime(now, until));
    if (machine_.Mode == VideoMode::Text) {
        const auto halves = (now - started_) / BlinkHalfPeriod;
        next = std::min(next, started_ + (halves + 1) * BlinkHalfPeriod);
    }
    return next;
}
