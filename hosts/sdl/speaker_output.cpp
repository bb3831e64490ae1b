// SPDX-License-Identifier: MIT
#include "hosts/sdl/speaker_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "hosts/sdl/alsa_quiet.h"
#include "hosts/sdl/sdl_resources.h"
#include "hosts/sdl/sound_server.h"
#include "hosts/sdl/stop_signals.h"

namespace {

using namespace std::chrono_literals;

// How often the card's thread looks whether the card is still there, and
// tries again to open one whose server went away.
constexpr auto WatchPeriod = 250ms;
constexpr auto ReopenPeriod = 1s;
// The longest a card that is back waits for a silence.
constexpr auto LongestWait = 3s;
// Longer than any server holds our sound (43 ms asked of PulseAudio).
constexpr auto QuietBeforeReopen = 150ms;

// What the desktop's mixer shows for the game's stream, set before the
// audio subsystem starts. SDL passes the names to every server and the role
// to PipeWire (which spells it "Game"); the rest comes from the environment.
void NameTheStream() {
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ZubZab");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "PC speaker");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "Game");
}

}  // namespace

struct SpeakerOutput::Device {
    SpeakerStream Stream{BlockFor("", false)};
    std::atomic<bool> Open{false};   // read by the game's thread
    std::atomic<bool> Muted{false};  // the program is ending: silence from the next block on
    // When the card, as last opened, last asked for a block, on the steady
    // clock; zero until it asked.
    std::atomic<std::int64_t> LastAskedNs{0};
    SdlSubsystem Audio;
    SdlAudioDevice Card;
    // The card's thread's: SDL's driver and the block, as the card was last
    // opened; whether it ever ran dry.
    std::string Driver;
    int Block = BlockFor("", false);
    bool RanDry = false;

    // The sound library's side, on the thread of a call.
    bool Start(bool quiet);
    void Stop();
    // The card's server went away, as the sound library says, or as the
    // card shows by asking for nothing more. `watchedSince`: since when the
    // card's thread has looked without a break, so that a program held
    // still (stopped by the shell, say) does not take its own pause for it.
    bool Lost(Clock::time_point watchedSince) const {
        if (!Card) return false;
        if (SDL_GetAudioDeviceStatus(Card.Id()) == SDL_AUDIO_STOPPED) return true;
        using std::chrono::duration_cast;
        using std::chrono::nanoseconds;
        const nanoseconds last(LastAskedNs.load());
        if (last == nanoseconds::zero()) return false;
        const auto quietSince = std::max(last, duration_cast<nanoseconds>(watchedSince.time_since_epoch()));
        return StoppedAsking(Driver, duration_cast<nanoseconds>(Clock::now().time_since_epoch()) - quietSince);
    }
    // The card ran dry for the first time where a larger block would keep
    // it going, and what it last sounded has left the server too.
    bool WantsLargerBlock() const {
        const auto quietFor = Clock::now().time_since_epoch() - Stream.LastSounded();
        return !RanDry && Stream.RanDry() && Stream.Silent() && quietFor > QuietBeforeReopen &&
               BlockFor(Driver, true) != Block;
    }
    static void SDLCALL Fill(void* self, Uint8* stream, int bytes);
};

// PulseAudio clients take the role, the icon and the buffer from the
// environment, PipeWire's take the icon from it.
SpeakerStreamEnvironment::SpeakerStreamEnvironment() {
#ifndef _WIN32
    setenv("PULSE_PROP_application.name", "ZubZab", 0);
    setenv("PULSE_PROP_media.role", "game", 0);
    setenv("PULSE_PROP_application.icon_name", "zubzab", 0);
    setenv("PIPEWIRE_PROPS", "{ application.icon-name = zubzab }", 0);
    setenv("PULSE_LATENCY_MSEC", std::to_string(SpeakerStreamEnvironment::PulseBufferMs).c_str(), 0);
#endif
}

bool SpeakerOutput::Device::Start(bool quiet) {
    NameTheStream();
    // A server that went away leaves the library's connection dead: the
    // subsystem starts afresh with each try. The user's SDL_AUDIODRIVER
    // comes before the driver we prefer.
    const char* preferred = PreferredSoundDriver();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, preferred);
    Audio = SdlSubsystem(SDL_INIT_AUDIO);
    if (!Audio && preferred) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
        Audio = SdlSubsystem(SDL_INIT_AUDIO);
    }
    if (!Audio) {
        if (!quiet) std::fprintf(stderr, "zubzab: no sound (%s); playing silently\n", SDL_GetError());
        return false;
    }
    QuietenAlsaMessages();
    SDL_AudioSpec wanted{};
    wanted.freq = SpeakerSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    const char* driver = SDL_GetCurrentAudioDriver();
    Driver = driver ? driver : "";
    Block = BlockFor(Driver, RanDry);
    Stream.SetBlock(Block);
    LastAskedNs.store(0);
    wanted.samples = static_cast<Uint16>(Block);
    wanted.callback = &Device::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the card takes, so the
    // synthesiser always works at its own rate and block.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        if (!quiet) std::fprintf(stderr, "zubzab: no sound (%s); playing silently\n", SDL_GetError());
        Audio = SdlSubsystem();
        return false;
    }
    Card = SdlAudioDevice(id);
    Open.store(true);
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void SpeakerOutput::Device::Stop() {
    // Closing the device stops the callback and the sound with it.
    Open.store(false);
    Card.Release();
    Audio = SdlSubsystem();
}

void SDLCALL SpeakerOutput::Device::Fill(void* self, Uint8* stream, int bytes) {
    auto& device = *static_cast<Device*>(self);
    const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                          static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
    const auto now = std::chrono::duration_cast<SpeakerStream::Nanos>(Clock::now().time_since_epoch());
    device.LastAskedNs.store(now.count(), std::memory_order_relaxed);
    device.Stream.Fill(samples, now);
    if (device.Muted.load(std::memory_order_relaxed)) std::fill(samples.begin(), samples.end(), std::int16_t{0});
}

SpeakerOutput::SpeakerOutput(Card card) : device_(std::make_shared<Device>()), wanted_(card == Card::Open) {
    if (!wanted_) return;
    keeper_ = std::thread([this] { Keep(); });
}

SpeakerOutput::~SpeakerOutput() {
    Silence();
    if (keeper_.joinable()) keeper_.join();
}

void SpeakerOutput::ToneChanged(std::uint16_t divisor, Clock::time_point when) {
    // While a lost card is being opened again too: it comes back at a silence.
    if (!wanted_ || device_->Muted.load()) return;
    device_->Stream.ToneChanged(divisor, std::chrono::duration_cast<SpeakerStream::Nanos>(when.time_since_epoch()));
}

void SpeakerOutput::Silence() {
    device_->Muted.store(true);
    device_->Open.store(false);
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

template <typename Call>
std::optional<bool> SpeakerOutput::Within(Call call) {
    struct Answer {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Returned = false;
        bool Result = false;
    };
    auto answer = std::make_shared<Answer>();
    // The call's thread holds the device and the answer, so that a call left
    // behind (and the sound library's callback with it) never finds them gone.
    std::thread caller([answer, device = device_, call] {
        const bool result = call(*device);
        const std::lock_guard lock(answer->Mutex);
        answer->Result = result;
        answer->Returned = true;
        answer->Done.notify_all();
    });
    std::unique_lock lock(answer->Mutex);
    if (answer->Done.wait_for(lock, AnswerBound, [&] { return answer->Returned; })) {
        const bool result = answer->Result;
        lock.unlock();
        caller.join();
        return result;
    }
    lock.unlock();
    caller.detach();
    device_->Open.store(false);
    if (!leftBehind_.exchange(true)) {
        std::fprintf(stderr, "zubzab: the sound card did not answer within %lld s; playing on silently\n",
                     static_cast<long long>(AnswerBound.count()));
    }
    return std::nullopt;
}

bool SpeakerOutput::Stopping() {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, WatchPeriod, [this] { return stop_; });
}

void SpeakerOutput::Keep() {
    // This thread, the calls' threads and SDL's audio thread started from
    // them must leave SIGINT and SIGTERM to the window's and the game's.
    const StopSignalsHeldBack heldBack;
    const auto start = [](bool quiet) { return [quiet](Device& device) { return device.Start(quiet); }; };
    const auto stop = [](Device& device) {
        device.Stop();
        return true;
    };
    if (Within(start(false)) != true) return;
    bool lost = false;
    auto lostAt = Clock::now();
    auto nextTry = lostAt;
    auto watchedSince = lostAt;
    auto lookedAt = lostAt;
    while (!Stopping()) {
        // Back from a break longer than a few looks: this thread, and the
        // card's with it, were held still, or the card was being opened.
        if (Clock::now() - lookedAt > 4 * WatchPeriod) watchedSince = Clock::now();
        lookedAt = Clock::now();
        if (!lost && device_->Lost(watchedSince)) {
            // Closed first: a card that does not answer even that is told
            // of as such, not as a server gone.
            if (!Within(stop)) return;
            std::fputs("zubzab: the sound server went away; the sound comes back with it\n", stderr);
            lost = true;
            lostAt = Clock::now();
        }
        // A card that ran dry and wants a larger block is closed, and opened
        // again below as a lost one is.
        if (!lost && device_->WantsLargerBlock()) {
            device_->RanDry = true;
            if (!Within(stop)) return;
            lost = true;
            lostAt = nextTry = Clock::now();
        }
        // Back at a silence, so that no note starts in its middle; but a
        // tune that goes on without one does not keep the sound away long.
        if (lost && Clock::now() >= nextTry && (device_->Stream.Silent() || Clock::now() >= lostAt + LongestWait)) {
            nextTry = Clock::now() + ReopenPeriod;
            const std::optional<bool> back = Within(start(true));
            if (!back) return;
            lost = !*back;
        }
    }
    Within(stop);
}
