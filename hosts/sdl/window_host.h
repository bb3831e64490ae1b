#pragma once
// The host that the game sees when it runs in the window. It works on the
// game's thread: it lets real time pass to absolute deadlines, takes in the
// keys that the window's thread received, hands frames of the screen over
// to be shown, and passes tone changes to the sound card as they happen.

#include <chrono>
#include <cstdint>

#include "machine/host.h"
#include "machine/machine.h"
#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/window_link.h"

class WindowHost final : public Host {
public:
    using Clock = std::chrono::steady_clock;

    WindowHost(WindowLink& link, SpeakerOutput& speaker);

    void Sleep(Machine& machine, unsigned ms) override;
    void Poll(Machine& machine) override;
    void WaitForKey(Machine& machine) override;
    void ToneChanged(const SpeakerState& tone) override;
    // The window's runner silences the speaker and writes the text screen
    // out once the game's thread has unwound.
    void ProgramEnding(Machine& machine, int status) override {
        (void)machine;
        (void)status;
    }

private:
    // Hands a frame to the window if the screen changed since the last one.
    void Publish(const Machine& machine);

    WindowLink& link_;
    SpeakerOutput& speaker_;

    Clock::time_point deadline_{};  // where the chain of delays has got to
    bool paced_ = false;            // the last wait was a Delay
    unsigned emptyPolls_ = 0;       // polls in a row that found nothing
    std::uint64_t published_ = 0;   // the VideoGeneration handed over last
    bool publishedOnce_ = false;
};
