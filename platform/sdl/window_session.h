#pragma once
// One run of a program in the window: the window and the sound card are
// opened, the program runs on the game's thread against a WindowHost, and
// this thread runs the window: it takes in events, shows the pictures the
// game hands over (at most about 60 a second, never waiting for the
// monitor), blinks the text cursor and ends the run when asked to.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/machine.h"
#include "platform/sdl/screen_view.h"
#include "platform/sdl/speaker_output.h"
#include "platform/sdl/window_link.h"

class WindowSession {
public:
    using Clock = std::chrono::steady_clock;

    // What has been shown, for measurements; readable from any thread.
    struct PresentStats {
        std::atomic<std::uint64_t> Frames{0};
        std::atomic<std::uint64_t> Generation{0};  // the VideoGeneration shown last
        std::atomic<std::int64_t> LastStartNs{0};  // on Clock, when that present began
        std::atomic<std::int64_t> LastAtNs{0};     // on Clock, when it returned
        std::atomic<std::int64_t> CostNs{0};       // a running average of one present
    };

    // Opens the window (throws DisplayUnavailable) and the sound card (or
    // warns once and plays silently).
    WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Runs `program` until it ends by Halt, by returning, or because the
    // window was closed or a stop signal came. Then the speaker is silent
    // and the text screen has been written to standard output. Returns the
    // exit status.
    int Run(const std::function<void()>& program);

    const PresentStats& Presents() const { return presents_; }
    const SpeakerOutput& Speaker() const { return speaker_; }
    const ScreenView& View() const { return view_; }

private:
    void RunWindow();
    void TakeEvent(const SDL_Event& event);
    void AskToStop();
    void ShowIfDue(Clock::time_point now);
    bool PictureChanged(Clock::time_point now) const;
    bool CursorOn(Clock::time_point now) const;
    Clock::time_point NextShowing(Clock::time_point now) const;
    // The game did not stop when asked: end the process without it.
    [[noreturn]] void Abandon();
    void EndOutput(const Machine& screen);

    ScreenView view_;
    SpeakerOutput speaker_;
    WindowLink link_;

    std::unique_ptr<Machine> screen_;  // the newest picture from the game
    bool fresh_ = false;               // screen_ not shown yet
    bool windowDirty_ = true;          // exposed, resized: draw again
    bool shownCursor_ = false;
    Clock::time_point started_;
    Clock::time_point lastStart_{};    // when the last present began
    bool stopAsked_ = false;
    Clock::time_point stopAskedAt_{};
    PresentStats presents_;
};
