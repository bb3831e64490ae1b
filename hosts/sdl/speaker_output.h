#pragma once
// The PC speaker through the sound card. The game changes the tone on its
// own thread at the moment it means it; each change is stamped with that
// time and played at that time plus a fixed latency, so the length of every
// note and click comes out as the game timed it, whatever the sizes of the
// sound card's blocks.

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>

#include "hosts/sdl/sdl_resources.h"
#include "hosts/common/speaker_synth.h"

class SpeakerOutput {
public:
    using Clock = std::chrono::steady_clock;

    enum class Card { Open, None };

    // Opens the sound card. Without one the game plays silently; that is
    // told once on standard error. Card::None stays silent from the start.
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
    struct Change {
        std::int64_t TimeNs = 0;  // on Clock
        std::uint16_t Divisor = 0;
    };

    static void SDLCALL FillCallback(void* self, Uint8* stream, int bytes);
    void Fill(std::span<std::int16_t> out) noexcept;
    void FollowClock(std::int64_t nowNs);
    void TakeChanges();

    SdlSubsystem audio_;
    SdlAudioDevice device_;
    std::atomic<bool> open_{false};  // read by the game's thread
    // From a tone change to the moment its samples are handed to the card.
    std::int64_t latencyNs_ = 0;

    // Changes from the game's thread to the audio thread: a single-producer,
    // single-consumer ring, so neither side ever waits for the other.
    static constexpr unsigned RingSize = 1024;
    std::array<Change, RingSize> ring_{};
    std::atomic<unsigned> ringWrite_{0};
    std::atomic<unsigned> ringRead_{0};

    // Audio thread only. The card's clock and ours drift apart slowly; the
    // wall-clock time of sample 0 follows the card gently, so a late
    // callback now and then does not move the notes.
    ToneSequencer sequencer_{SpeakerSampleRate};
    double originNs_ = 0.0;
    bool originKnown_ = false;
    std::array<double, 32> recentOrigins_{};
    std::size_t recentNext_ = 0;
    std::uint64_t lastScheduled_ = 0;
};
