// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/sdl/renderer_presenter.h"
#include "hosts/sdl/surface_presenter.h"
#include "hosts/sdl/x11_window_watch.h"

namespace {

// 960x720: three times the width of the graphics screen, at 4:3.
constexpr int DefaultWidth = 960;
constexpr int DefaultHeight = 720;

std::string Failure(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// A window that fits on the desktop: the default, or the largest 4:3 size
// that leaves room for the desktop's panels.
void InitialSize(int& width, int& height) {
    width = DefaultWidth;
    height = DefaultHeight;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const int roomWidth = usable.w * 9 / 10;
    const int roomHeight = usable.h * 9 / 10;
    if (width <= roomWidth && height <= roomHeight) return;
    height = std::min(roomHeight, roomWidth * 3 / 4);
    width = height * 4 / 3;
}

// SDL's own variable for its window surface, set to anything but off: the
// user wants SDL's accelerated drawing, which the renderer gives in full.
bool AccelerationAsked() {
    const char* asked = std::getenv(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return asked != nullptr && *asked != '\0' && std::strcmp(asked, "0") != 0 && SDL_strcasecmp(asked, "false") != 0;
}

// Wayland's library finds its compositor through XDG_RUNTIME_DIR, unless
// WAYLAND_DISPLAY is a full path or the socket is handed over. Without it
// no compositor can be reached, and trying prints the library's own error
// ahead of ours: then SDL is given its other drivers, in its order, unless
// the user chose one.
void SkipUnreachableWayland() {
    const auto absolute = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] == '/';
    };
    if (std::getenv("SDL_VIDEODRIVER") != nullptr || std::getenv("WAYLAND_SOCKET") != nullptr) return;
    if (absolute("XDG_RUNTIME_DIR") || absolute("WAYLAND_DISPLAY")) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "wayland") continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

WindowView::WindowView() {
    SkipUnreachableWayland();
    video_ = SdlSubsystem(SDL_INIT_VIDEO);
    if (!video_) throw DisplayUnavailable(Failure("cannot reach a display"));
    // Without a display SDL falls back to drawing into memory, where nobody
    // could see or play the game.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        throw DisplayUnavailable("no display server found, only SDL's " + driver + " video driver");
    }

    int width = 0, height = 0;
    InitialSize(width, height);
    window_.reset(SDL_CreateWindow("ZubZab", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) throw DisplayUnavailable(Failure("cannot open a window"));
    SDL_SetWindowMinimumSize(window_.get(), 320, 240);

    std::string why = "SDL_FRAMEBUFFER_ACCELERATION asks for it";
    if (!AccelerationAsked()) presenter_ = SurfacePresenter::Create(window_.get(), why);
    onSurface_ = static_cast<bool>(presenter_);
    if (!onSurface_) {
        presenter_ = std::make_unique<RendererPresenter>(window_.get());
        std::fprintf(stderr, "zubzab: drawing through SDL's renderer, not the window's surface (%s)\n", why.c_str());
    }
}

WindowView::~WindowView() {
    presenter_.reset();
    // The window may have been destroyed from outside.
    if (window_) X11WindowWatch::BeforeWindowDestroyed();
}

void WindowView::Show(const PicturePixels& picture, std::span<const PictureRect> changes, bool whole) {
    presenter_->Show(picture, changes, whole);
}

void WindowView::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The mouse pointer has no business over a full-screen game.
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

void WindowView::SetTitle(const char* title) { SDL_SetWindowTitle(window_.get(), title); }

void WindowView::ForgetTextures() { presenter_->ForgetTextures(); }
