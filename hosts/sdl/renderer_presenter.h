// SPDX-License-Identifier: MIT
#pragma once
// The picture drawn through SDL's renderer, for a window without a surface
// of its own: the picture is uploaded at the machine's size (the rows that
// changed), enlarged by whole numbers into a texture with hard edges, and
// that is scaled smoothly onto the window.

#include <SDL.h>

#include <memory>

#include "hosts/sdl/presenter.h"
#include "hosts/sdl/sdl_resources.h"

class RendererPresenter final : public Presenter {
public:
    // Throws DisplayUnavailable when the window cannot be drawn in at all.
    explicit RendererPresenter(SDL_Window* window);

    void Show(const PicturePixels& picture, std::span<const PictureRect> changes, bool whole) override;
    void ForgetTextures() override;

private:
    void PrepareSource(int width, int height);
    void PrepareScaled(int width, int height);

    SdlRenderer renderer_;
    bool targets_ = false;  // the renderer can draw into textures
    SdlTexture source_;     // the picture at the machine's size
    int sourceWidth_ = 0, sourceHeight_ = 0;
    bool sourceFresh_ = false;  // made anew: all of the picture goes up
    SdlTexture scaled_;     // the picture after the whole-number step
    int scaledWidth_ = 0, scaledHeight_ = 0;
};
