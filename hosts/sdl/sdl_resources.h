// SPDX-License-Identifier: MIT
#pragma once
// Owners of the SDL objects the window program holds. Each frees its object
// when it goes out of scope, so every way out of the program (an ending, a
// signal, an error) leaves SDL tidy.

#include <SDL.h>

#include <memory>
#include <utility>

struct SdlWindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SdlRendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
struct SdlGameControllerDeleter {
    void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
};

using SdlWindow = std::unique_ptr<SDL_Window, SdlWindowDeleter>;
using SdlRenderer = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;
using SdlTexture = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;
using SdlGameController = std::unique_ptr<SDL_GameController, SdlGameControllerDeleter>;

// One initialised SDL subsystem (video, audio, game controllers); shut down
// again on scope exit.
class SdlSubsystem {
public:
    SdlSubsystem() = default;
    explicit SdlSubsystem(Uint32 flags) : flags_(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
    SdlSubsystem(SdlSubsystem&& other) noexcept : flags_(std::exchange(other.flags_, 0)) {}
    SdlSubsystem& operator=(SdlSubsystem&& other) noexcept {
        if (this != &other) {
            Release();
            flags_ = std::exchange(other.flags_, 0);
        }
        return *this;
    }
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;
    ~SdlSubsystem() { Release(); }

    explicit operator bool() const { return flags_ != 0; }

private:
    void Release() {
        if (flags_ != 0) SDL_QuitSubSystem(flags_);
        flags_ = 0;
    }
    Uint32 flags_ = 0;
};

// An open audio device; closed (and so silent) on scope exit.
class SdlAudioDevice {
public:
    SdlAudioDevice() = default;
    explicit SdlAudioDevice(SDL_AudioDeviceID id) : id_(id) {}
    SdlAudioDevice(SdlAudioDevice&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    SdlAudioDevice& operator=(SdlAudioDevice&& other) noexcept {
        if (this != &other) {
            Release();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
    ~SdlAudioDevice() { Release(); }

    SDL_AudioDeviceID Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Release() {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
        id_ = 0;
    }

private:
    SDL_AudioDeviceID id_ = 0;
};
