#pragma once
// The host that the game sees when it runs in the window. It lives on the
// game's thread: it lets real time pass to absolute deadlines, takes in the
// keys that the window's thread received, hands the screen over to be
// shown, and passes tone changes to the sound card as they happen.

#include <chrono>
#include <cstdint>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/sdl/speaker_output.h"
#include "platform/sdl/window_link.h"

class WindowHost final : public Host {
public:
    using Clock = std::chrono::steady_clock;

    WindowHost(Machine& machine, WindowLink& link, SpeakerOutput& speaker);

    void Sleep(unsigned ms) override;
    void Poll() override;
    void WaitForKey() override;
    void ToneChanged(const SpeakerState& tone) override;
    // The window's runner silences the speaker and writes the text screen
    // out once the game's thread has unwound.
    void ProgramEnding(int status) override { (void)status; }

private:
    // Hands the screen to the window if it changed since the last time.
    void Publish();

    Machine& machine_;
    WindowLink& link_;
    SpeakerOutput& speaker_;

    Clock::time_point deadline_{};  // where the chain of delays has got to
    bool paced_ = false;            // the last wait was a Delay
    unsigned emptyPolls_ = 0;       // polls in a row that found nothing
    std::uint64_t published_ = 0;   // the VideoGeneration handed over last
    bool publishedOnce_ = false;
};
