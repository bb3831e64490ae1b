// SPDX-License-Identifier: MIT
#pragma once
// The view: the window that shows the game's pictures. It takes a picture
// at the machine's size (320x200 graphics or 640x200 text) and puts it on
// the window at 4:3, crisp, with black bars where the window has another
// shape.
//
// It draws into the window's own surface with our scaler, and hands over
// only what changed. Where the window has no surface of its own, or where
// SDL_FRAMEBUFFER_ACCELERATION asks SDL for its accelerated drawing, it
// draws through SDL's renderer instead, and says so once on standard error.

#include <SDL.h>

#include <memory>
#include <span>
#include <string>

#include "hosts/common/picture_layout.h"
#include "hosts/common/picture_scaler.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/sdl_resources.h"

class WindowView {
public:
    WindowView();  // throws DisplayUnavailable
    ~WindowView();
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    // Shows the picture without waiting for the monitor's refresh.
    // `changes`: the rectangles of the picture that changed since the last
    // call; `whole`: all of the window anew.
    void Show(const PicturePixels& picture, std::span<const PictureRect> changes, bool whole);
    void ToggleFullScreen();
    void SetTitle(const char* title);
    // The renderer lost its textures (a device reset); make them anew.
    void ForgetTextures();

    bool OnWindowSurface() const { return onSurface_; }
    Uint32 WindowId() const { return SDL_GetWindowID(window_.get()); }

private:
    SdlSubsystem video_;
    SdlWindow window_;
    std::unique_ptr<Presenter> presenter_;
    bool onSurface_ = false;
};
