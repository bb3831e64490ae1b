// SPDX-License-Identifier: MIT
#pragma once
// The picture drawn by our own scaler straight into the window's surface
// (shared memory with the X server), and only the parts of the window that
// changed handed over. Its cost follows what changed in the picture, not the
// size of the window, and it needs no OpenGL.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/picture_scaler.h"
#include "hosts/sdl/presenter.h"

class SurfacePresenter final : public Presenter {
public:
    // The presenter for `window`, or nothing (and `why` says why) when the
    // window has no surface of 32-bit pixels.
    static std::unique_ptr<SurfacePresenter> Create(SDL_Window* window, std::string& why);

    void Show(const PicturePixels& picture, std::span<const PictureRect> changes, bool whole) override;

private:
    explicit SurfacePresenter(SDL_Window* window);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // the one drawn last; SDL makes a new one on a resize
    PictureScaler scaler_;
    std::vector<SDL_Rect> rects_;     // kept, so that a present allocates nothing
};
