// SPDX-License-Identifier: MIT
#pragma once
// The PC speaker through the sound card. The game changes the tone on its
// own thread at the moment it means it; each change is stamped with that
// time and played at that time plus a fixed latency (SpeakerStream), so the
// length of every note and click comes out as the game timed it, however
// the sound server asks for its samples.
//
// The card is opened, watched and closed on a thread of its own, and every
// call into the sound library there is given a bound: a sound server that
// does not answer (frozen, say) never holds the window or the program's
// end. Such a card is left to itself with one warning, and the game plays
// on silently. A card whose server went away is opened again, at a silence,
// once the server is back: the sound library says so of some servers, and
// of the others the card tells by asking for nothing more.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "hosts/sdl/speaker_stream.h"

// How the sound servers' client libraries are to name and buffer the
// game's stream, which they read from the environment. Changing the
// environment is safe only while no other thread may read it: made before
// any of SDL's subsystems starts. Whatever the user set already stays.
struct SpeakerStreamEnvironment {
    // What PulseAudio (and PipeWire's pulse service) is asked to hold of
    // the stream, PULSE_LATENCY_MSEC. Every millisecond of it comes between
    // the picture and its sound, but with every core busy compiling, less
    // ran dry: with 20 ms a few times a minute, with 10 ms many times.
    // PipeWire's pulse service holds all of it ahead of its graph, which
    // it runs in periods of a quarter of it rounded down to a power of two:
    // 512 samples for 43 ms, so there the sound comes about 51 ms after its
    // picture. Anything less runs in periods of 256. With 30 ms the sound
    // came 32 ms after, but in full test runs from a fresh clone the pulse
    // service ran dry in 7 of 10 tries of the sound test, though no try run
    // by hand did.
    static constexpr int PulseBufferMs = 43;

    SpeakerStreamEnvironment();
};

class SpeakerOutput {
public:
    using Clock = std::chrono::steady_clock;

    // The card is asked for blocks of this many samples: 512 (11 ms at
    // 48 kHz). The stream's latency takes one block, so a larger block lags
    // further behind the picture; but through SDL's PipeWire driver, with
    // every core busy, 512 ran dry about twice a minute and 1024 once in ten
    // minutes; 256 (the graph's shorter period) ran dry with every core
    // spinning where 512 did not. So a card there that ran dry is opened
    // again, at a silence, with 1024, and keeps it. PulseAudio was as sound
    // with either. A power of two: PipeWire runs in periods of one block,
    // and SDL leaves a gap now and then when our blocks do not fill them.
    static constexpr int BlockFor(std::string_view driver, bool ranDry) {
        return driver == "pipewire" && ranDry ? 1024 : 512;
    }

    // SDL's PipeWire driver goes on as if playing when its server went
    // away: the card is just never asked for a block again. So there a card
    // that has asked for nothing for longer than this is taken to be gone,
    // and is closed and opened again as a lost one is: longer than any
    // stall of a working server, shorter than a restart by hand. SDL's
    // PulseAudio driver tells of a lost server itself; there a server that
    // is quiet for long is frozen, and may go on.
    static constexpr auto LongestQuiet = std::chrono::seconds(1);
    static constexpr bool StoppedAsking(std::string_view driver, std::chrono::nanoseconds quiet) {
        return driver == "pipewire" && quiet > LongestQuiet;
    }

    enum class Card { Open, None };

    // A change must be handed over at most this long after its stamp.
    static constexpr auto MaxStampAge = SpeakerStream::MaxStampAge;
    // The longest the sound library may take to open or close the card.
    static constexpr auto AnswerBound = std::chrono::seconds(2);

    // Starts opening the sound card, its stream named for the desktop's
    // mixer (fully so after a SpeakerStreamEnvironment), and returns at
    // once. Without one the game plays silently; that is told once on
    // standard error. Card::None stays silent from the start.
    explicit SpeakerOutput(Card card = Card::Open);
    SpeakerOutput(const SpeakerOutput&) = delete;
    SpeakerOutput& operator=(const SpeakerOutput&) = delete;
    // Closes the card, waiting for it no longer than the bound.
    ~SpeakerOutput();

    // Called on the game's thread when the speaker's divisor changed.
    void ToneChanged(std::uint16_t divisor, Clock::time_point when);

    // The end of the program: nothing more comes out, from now on. Never
    // waits for the card.
    void Silence();

    // The sound library was left inside a call that did not return: it
    // must not be shut down (SDL_Quit would wait for it for ever).
    static bool SoundLeftBehind() { return leftBehind_.load(); }

private:
    // What the card's own thread and the sound library's callback share;
    // it outlives this object if the library is left inside a call.
    struct Device;

    void Keep();
    bool Stopping();
    // Runs `call` on a thread of its own for at most AnswerBound: what it
    // returned, or nothing if the library did not return in time (the call
    // is then left to itself).
    template <typename Call>
    std::optional<bool> Within(Call call);

    std::shared_ptr<Device> device_;
    const bool wanted_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread keeper_;

    static inline std::atomic<bool> leftBehind_{false};
};
