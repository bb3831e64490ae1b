#include "hosts/sdl/speaker_output.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "hosts/sdl/alsa_quiet.h"
#include "hosts/sdl/stop_signals.h"

namespace {

// 21 ms at 48 kHz: a larger block lags behind the picture. A power of two:
// PipeWire runs in periods of one, and SDL leaves a gap now and then when
// our blocks do not fill them.
constexpr int RequestedBlock = 1024;
// SDL asks PulseAudio to keep one block of ours in hand, which runs dry a
// few times a minute when every core is busy; two ride that out.
constexpr int PulseBufferMs = (2 * RequestedBlock * 1000 + SpeakerSampleRate - 1) / SpeakerSampleRate;

// What the desktop's mixer shows for the game's stream, set before the
// audio subsystem starts. SDL passes the names to every server and the role
// to PipeWire (which spells it "Game"); the rest comes from the environment.
void NameTheStream() {
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ZubZab");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "PC speaker");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "Game");
}

}  // namespace

// PulseAudio clients take the role, the icon and the buffer from the
// environment, PipeWire's take the icon from it.
SpeakerStreamEnvironment::SpeakerStreamEnvironment() {
#ifndef _WIN32
    setenv("PULSE_PROP_application.name", "ZubZab", 0);
    setenv("PULSE_PROP_media.role", "game", 0);
    setenv("PULSE_PROP_application.icon_name", "zubzab", 0);
    setenv("PIPEWIRE_PROPS", "{ application.icon-name = zubzab }", 0);
    setenv("PULSE_LATENCY_MSEC", std::to_string(PulseBufferMs).c_str(), 0);
#endif
}

SpeakerOutput::SpeakerOutput(Card card) : stream_(RequestedBlock) {
    if (card == Card::None) return;
    // The audio thread must leave SIGINT and SIGTERM to the game's thread.
    const StopSignalsHeldBack heldBack;
    NameTheStream();
    audio_ = SdlSubsystem(SDL_INIT_AUDIO);
    if (!audio_) {
        std::fprintf(stderr, "zubzab: no sound (%s); playing silently\n", SDL_GetError());
        return;
    }
    QuietenAlsaMessages();
    SDL_AudioSpec wanted{};
    wanted.freq = SpeakerSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = RequestedBlock;
    wanted.callback = &SpeakerOutput::FillCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to what the card takes, so the
    // synthesiser always works at its own rate and block.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        std::fprintf(stderr, "zubzab: no sound (%s); playing silently\n", SDL_GetError());
        audio_ = SdlSubsystem();
        return;
    }
    device_ = SdlAudioDevice(id);
    open_.store(true);
    SDL_PauseAudioDevice(id, 0);
}

SpeakerOutput::~SpeakerOutput() { Silence(); }

void SpeakerOutput::ToneChanged(std::uint16_t divisor, Clock::time_point when) {
    if (!open_.load()) return;
    stream_.ToneChanged(divisor, std::chrono::duration_cast<SpeakerStream::Nanos>(when.time_since_epoch()));
}

void SpeakerOutput::Silence() {
    // Closing the device stops the callback and the sound with it.
    open_.store(false);
    device_.Release();
    audio_ = SdlSubsystem();
}

void SDLCALL SpeakerOutput::FillCallback(void* self, Uint8* stream, int bytes) {
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const auto now = std::chrono::duration_cast<SpeakerStream::Nanos>(Clock::now().time_since_epoch());
    static_cast<SpeakerOutput*>(self)->stream_.Fill(
        std::span<std::int16_t>(samples, static_cast<std::size_t>(bytes) / sizeof(std::int16_t)), now);
}
