// SPDX-License-Identifier: MIT
#include "hosts/sdl/renderer_presenter.h"

#include <string>

// Draws through an SDL renderer, with two textures kept between calls. Show uploads the picture
// into source_, enlarges it into scaled_ and copies that onto the window; the Prepare methods make
// each texture on first use or at a new size. The constructor settles targets_, which chooses
// between this path and a single smooth copy. ForgetTextures drops both textures, so the next Show
// makes them again and uploads the whole picture.
RendererPresenter::RendererPresenter(SDL_Window* window) {
    // Never wait for the monitor's refresh: a present must not stretch the
    // game's delays.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    renderer_.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE));
    targets_ = static_cast<bool>(renderer_);
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window, -1, 0));
    if (!renderer_) throw DisplayUnavailable(std::string("cannot draw in the window: ") + SDL_GetError());
    // Both must hold: the first request succeeded, and the renderer confirms that it can draw into
    // textures.
    targets_ = targets_ && SDL_RenderTargetSupported(renderer_.get()) == SDL_TRUE;

    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderPresent(renderer_.get());
}

void RendererPresenter::PrepareSource(int width, int height) {
    if (source_ && width == sourceWidth_ && height == sourceHeight_) return;
    source_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height));
    sourceWidth_ = width;
    sourceHeight_ = height;
    // A new texture holds nothing of the picture yet, so uploading only the changed rectangles
    // would leave the rest undefined.
    sourceFresh_ = true;
    if (source_) SDL_SetTextureScaleMode(source_.get(), SDL_ScaleModeNearest);
}

void RendererPresenter::PrepareScaled(int width, int height) {
    // Unlike source_, this needs no mark for being new: Show fills all of it before each use.
    if (scaled_ && width == scaledWidth_ && height == scaledHeight_) return;
    scaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height));
    scaledWidth_ = width;
    scaledHeight_ = height;
    if (scaled_) SDL_SetTextureScaleMode(scaled_.get(), SDL_ScaleModeLinear);
}

void RendererPresenter::Show(const PicturePixels& picture, std::span<const PictureRect> changes, bool whole) {
    SDL_Renderer* renderer = renderer_.get();
    PrepareSource(picture.Width, picture.Height);
    if (!source_) return;
    // Pitch counts pixels and SDL wants bytes, four to a pixel here: 320 becomes 1280.
    const int pitch = static_cast<int>(picture.Pitch * 4);
    if (whole || sourceFresh_) {
        SDL_UpdateTexture(source_.get(), nullptr, picture.Pixels, pitch);
    } else {
        for (const PictureRect& change : changes) {
            const SDL_Rect rect{change.X, change.Y, change.Width, change.Height};
            // The pointer goes to the rectangle's first pixel, while the pitch stays that of the
            // whole picture, to step from row to row. With a Pitch of 320, a change at X 8, Y 2
            // starts at pixel 648.
            SDL_UpdateTexture(source_.get(), &rect, picture.Pixels + change.Y * picture.Pitch + change.X, pitch);
        }
    }
    sourceFresh_ = false;

    // A renderer draws all of the window every time.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const PictureLayout layout = LayOutPicture(outputWidth, outputHeight, picture.Width, picture.Height);
    // With no room for the picture only black is presented. The upload above has been done all the
    // same, so source_ keeps up with changes that are reported only once.
    if (layout.Target.Width > 0 && layout.Target.Height > 0) {
        const SDL_Rect target{layout.Target.X, layout.Target.Y, layout.Target.Width, layout.Target.Height};
        if (targets_) PrepareScaled(picture.Width * layout.PrescaleX, picture.Height * layout.PrescaleY);
        if (targets_ && scaled_) {
            // The first copy uses source_'s nearest mode and keeps pixel edges hard; the second
            // uses scaled_'s linear mode for the remaining stretch. The target must be the window
            // again before the second copy.
            SDL_SetRenderTarget(renderer, scaled_.get());
            SDL_RenderCopy(renderer, source_.get(), nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderCopy(renderer, scaled_.get(), nullptr, &target);
        } else {
            // Without drawing into textures: smooth all the way, still 4:3.
            SDL_SetTextureScaleMode(source_.get(), SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer, source_.get(), nullptr, &target);
            // source_ outlives this call, and the two-step path relies on its nearest mode.
            SDL_SetTextureScaleMode(source_.get(), SDL_ScaleModeNearest);
        }
    }
    SDL_RenderPresent(renderer);
}

void RendererPresenter::ForgetTextures() {
    source_.reset();
    scaled_.reset();
}
