#include "hosts/sdl/speaker_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hosts/sdl/alsa_quiet.h"
#include "hosts/sdl/stop_signals.h"

namespace {

constexpr int RequestedBlock = 480;  // 10 ms at 48 kHz
constexpr double NsPerSecond = 1e9;
constexpr double MaxSlewNs = 0.1e6;

std::int64_t ToNs(SpeakerOutput::Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

SpeakerOutput::SpeakerOutput(Card card) {
    if (card == Card::None) return;
    // The audio thread must leave SIGINT and SIGTERM to the game's thread.
    const StopSignalsHeldBack heldBack;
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
    // synthesiser always works at its own rate.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        std::fprintf(stderr, "zubzab: no sound (%s); playing silently\n", SDL_GetError());
        audio_ = SdlSubsystem();
        return;
    }
    device_ = SdlAudioDevice(id);
    // A change must reach the ring before the block that should play it is
    // filled: one block may be in the making when it comes, the next one
    // is where it lands. Two blocks and a margin for a late callback.
    const double blockNs = NsPerSecond * obtained.samples / SpeakerSampleRate;
    latencyNs_ = static_cast<std::int64_t>(2.0 * blockNs + 5e6);
    open_.store(true);
    SDL_PauseAudioDevice(id, 0);
}

SpeakerOutput::~SpeakerOutput() { Silence(); }

void SpeakerOutput::ToneChanged(std::uint16_t divisor, Clock::time_point when) {
    if (!open_.load()) return;
    const unsigned write = ringWrite_.load(std::memory_order_relaxed);
    const unsigned read = ringRead_.load(std::memory_order_acquire);
    // Full only if the audio thread has stalled for a long time; the change
    // is lost then, which beats blocking the game.
    if (write - read >= RingSize) return;
    ring_[write % RingSize] = Change{ToNs(when), divisor};
    ringWrite_.store(write + 1, std::memory_order_release);
}

void SpeakerOutput::Silence() {
    // Closing the device stops the callback and the sound with it.
    open_.store(false);
    device_.Release();
    audio_ = SdlSubsystem();
}

void SDLCALL SpeakerOutput::FillCallback(void* self, Uint8* stream, int bytes) {
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    static_cast<SpeakerOutput*>(self)->Fill(
        std::span<std::int16_t>(samples, static_cast<std::size_t>(bytes) / sizeof(std::int16_t)));
}

void SpeakerOutput::Fill(std::span<std::int16_t> out) noexcept {
    try {
        FollowClock(ToNs(Clock::now()));
        TakeChanges();
        sequencer_.Render(out);
    } catch (...) {
        // Nothing may escape into SDL's thread; a lost block is silence.
        for (auto& sample : out) sample = 0;
    }
}

void SpeakerOutput::FollowClock(std::int64_t nowNs) {
    // The block being filled now starts at sample Position(): that sample
    // belongs to this moment, or a little before it when the callback came
    // late. The earliest of the recent estimates is the card's clock.
    const double measured =
        static_cast<double>(nowNs) - static_cast<double>(sequencer_.Position()) * NsPerSecond / SpeakerSampleRate;
    recentOrigins_[recentNext_++ % recentOrigins_.size()] = measured;
    double earliest = measured;
    const std::size_t known = std::min<std::size_t>(recentNext_, recentOrigins_.size());
    for (std::size_t i = 0; i < known; ++i) earliest = std::min(earliest, recentOrigins_[i]);

    // After a long stall (the machine suspended, the card gone away for a
    // while) following slowly would be wrong: start afresh.
    if (!originKnown_ || std::abs(earliest - originNs_) > 200e6) {
        originNs_ = earliest;
        originKnown_ = true;
        return;
    }
    // Otherwise follow the drift between the two clocks so slowly that no
    // note or click changes its length audibly: at most 0.1 ms per block.
    originNs_ += std::clamp(earliest - originNs_, -MaxSlewNs, MaxSlewNs);
}

void SpeakerOutput::TakeChanges() {
    const unsigned write = ringWrite_.load(std::memory_order_acquire);
    unsigned read = ringRead_.load(std::memory_order_relaxed);
    for (; read != write; ++read) {
        const Change change = ring_[read % RingSize];
        const double at = (static_cast<double>(change.TimeNs + latencyNs_) - originNs_) * SpeakerSampleRate / NsPerSecond;
        std::uint64_t sample = at > 0.0 ? static_cast<std::uint64_t>(std::llround(at)) : 0;
        // Too late for its place (the callback stalled): it plays at once,
        // and the changes after it keep their distance to it.
        if (sample < sequencer_.Position()) {
            originNs_ -= static_cast<double>(sequencer_.Position() - sample) * NsPerSecond / SpeakerSampleRate;
            sample = sequencer_.Position();
        }
        // The sequencer takes changes in order; the clock's small corrections
        // must not swap two of them.
        if (sample < lastScheduled_) sample = lastScheduled_;
        lastScheduled_ = sample;
        sequencer_.Schedule(ToneEvent{sample, change.Divisor});
    }
    ringRead_.store(read, std::memory_order_release);
}
