// SPDX-License-Identifier: MIT
#include "hosts/sdl/surface_presenter.h"

#include <algorithm>

#include "machine/frame.h"

namespace {

// The positions of the channels when every one of them is a whole byte.
bool ByteChannels(const SDL_PixelFormat& format, ChannelShifts& shifts) {
    if (format.BytesPerPixel != 4 || format.Rmask != (0xFFu << format.Rshift) ||
        format.Gmask != (0xFFu << format.Gshift) || format.Bmask != (0xFFu << format.Bshift)) {
        return false;
    }
    shifts = {format.Rshift, format.Gshift, format.Bshift};
    return true;
}

// Two bands that touch or overlap go to the window as one.
void AddRect(std::vector<SDL_Rect>& rects, const PictureRect& area) {
    if (area.Width <= 0 || area.Height <= 0) return;
    const SDL_Rect rect{area.X, area.Y, area.Width, area.Height};
    if (!rects.empty()) {
        SDL_Rect& last = rects.back();
        if (last.x == rect.x && last.w == rect.w && rect.y <= last.y + last.h) {
            const int bottom = std::max(last.y + last.h, rect.y + rect.h);
            last.y = std::min(last.y, rect.y);
            last.h = bottom - last.y;
            return;
        }
    }
    rects.push_back(rect);
}

}  // namespace

std::unique_ptr<SurfacePresenter> SurfacePresenter::Create(SDL_Window* window, std::string& why) {
    // The window's surface as such: without this SDL would route it
    // through an OpenGL texture, which is what this path is to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        why = SDL_GetError();
        return nullptr;
    }
    ChannelShifts shifts;
    if (!ByteChannels(*surface->format, shifts)) {
        why = std::string("its pixels are ") + SDL_GetPixelFormatName(surface->format->format);
        return nullptr;
    }
    // Black until the first picture comes.
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(window);
    return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window));
}

SurfacePresenter::SurfacePresenter(SDL_Window* window) : window_(window) {
    // A band per run of changed rows, and the cursor's cell.
    rects_.reserve(ChangedRows::MaxRows + 1);
}

void SurfacePresenter::Show(const PicturePixels& picture, std::span<const PictureRect> changes, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;  // for now; the next resize or expose brings it back
    ChannelShifts shifts;
    if (!ByteChannels(*surface->format, shifts)) return;
    if (surface != surface_) whole = true;  // new after a resize: nothing of the old picture is in it
    surface_ = surface;
    if (scaler_.Prepare(surface->w, surface->h, picture.Width, picture.Height)) whole = true;
    if (!whole && changes.empty()) return;

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const OutputPixels output{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4, shifts};
    rects_.clear();
    if (whole) {
        scaler_.DrawWhole(picture, output);
    } else {
        for (const PictureRect& change : changes) {
            const PictureRect area = scaler_.OutputOf(change);
            scaler_.Draw(picture, output, area);
            AddRect(rects_, area);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else if (!rects_.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }
}
