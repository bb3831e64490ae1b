#pragma once
// The PC speaker through the sound card. The game changes the tone on its
// own thread at the moment it means it; each change is stamped with that
// time and played at that time plus a fixed latency (SpeakerStream), so the
// length of every note and click comes out as the game timed it, however
// the sound server asks for its samples.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "hosts/sdl/sdl_resources.h"
#include "hosts/sdl/speaker_stream.h"

// How the sound servers' client libraries are to name and buffer the
// game's stream, which they read from the environment. Changing the
// environment is safe only while no other thread may read it: made before
// any of SDL's subsystems starts. Whatever the user set already stays.
struct SpeakerStreamEnvironment {
    SpeakerStreamEnvironment();
};

class SpeakerOutput {
public:
    using Clock = std::chrono::steady_clock;

    enum class Card { Open, None };

    // A change must be handed over at most this long after its stamp.
    static constexpr auto MaxStampAge = SpeakerStream::MaxStampAge;

    // Opens the sound card, its stream named for the desktop's mixer (fully
    // so after a SpeakerStreamEnvironment).
    // Without one the game plays silently; that is told once on standard
    // error. Card::None stays silent from the start.
    explicit SpeakerOutput(Card card = Card::Open);
    SpeakerOutput(const SpeakerOutput&) = delete;
    SpeakerOutput& operator=(const SpeakerOutput&) = delete;
    ~SpeakerOutput();

    bool Playing() const { return open_.load(); }

    // Called on the game's thread when the speaker's divisor changed.
    void ToneChanged(std::uint16_t divisor, Clock::time_point when);

    // The end of the program: nothing more comes out. On the thread that
    // opened the device.
    void Silence();

private:
    static void SDLCALL FillCallback(void* self, Uint8* stream, int bytes);

    SdlSubsystem audio_;
    SdlAudioDevice device_;
    std::atomic<bool> open_{false};  // read by the game's thread
    SpeakerStream stream_;
};
