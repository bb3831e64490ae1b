#pragma once
// The window host: real time, the keyboard, the window and the sound card.
// The game runs on this thread as blocking code; all the outside world gets
// in through the waits below, which take in events, show new pictures and
// let time pass to absolute deadlines.

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/sdl/screen_view.h"
#include "platform/sdl/speaker_output.h"

class SdlHost final : public Host {
public:
    using Clock = std::chrono::steady_clock;

    // What has been shown, for measurements.
    struct PresentStats {
        std::uint64_t Frames = 0;
        std::uint64_t Generation = 0;  // the machine's VideoGeneration last shown
        Clock::time_point LastAt{};    // when the last present returned
        Clock::duration Cost{};        // a running average of one present
    };

    SdlHost(Machine& machine, ScreenView& view, SpeakerOutput& speaker);

    void Sleep(unsigned ms) override;
    void Poll() override;
    void WaitForKey() override;
    void ToneChanged(const SpeakerState& tone) override;
    void ProgramEnding(int status) override;

    // The end of a run, however it came: the speaker silenced, the text
    // screen written to standard output. Done once; later calls do nothing.
    void Finish();

    const PresentStats& Presents() const { return presents_; }

private:
    // Takes in every event that is waiting; throws HostStop when the
    // window was closed or a stop signal came.
    void TakeEvents();
    void TakeEvent(const SDL_Event& event);
    // Waits for events until `until` at the latest, taking them in.
    void WaitUntil(Clock::time_point until);
    // Shows the screen if it changed and a frame is due. `limit` is the end
    // of the wait this happens in; a present that would not fit before it
    // waits for the next chance, unless the picture has been held back
    // too long already.
    void PresentIfDue(Clock::time_point now, Clock::time_point limit);
    // When the changed picture should be shown, or never before `limit`.
    Clock::time_point PresentTime(Clock::time_point now, Clock::time_point limit) const;
    bool CursorOn(Clock::time_point now) const;
    bool PictureChanged(Clock::time_point now) const;
    // The earliest moment that something must be shown, or `until`.
    Clock::time_point NextShowing(Clock::time_point now, Clock::time_point until) const;

    Machine& machine_;
    ScreenView& view_;
    SpeakerOutput& speaker_;

    Clock::time_point deadline_{};  // where the chain of delays has got to
    bool paced_ = false;            // the last wait was a Delay
    unsigned emptyPolls_ = 0;       // polls in a row that found nothing

    Clock::time_point started_;
    bool windowDirty_ = true;       // shown or resized: draw again
    bool shownCursor_ = false;
    Clock::time_point lastStart_{};     // when the last present began
    Clock::time_point changedSince_{};  // when an unshown change was first seen
    bool changeSeen_ = false;
    PresentStats presents_;

    bool finished_ = false;
};
