#pragma once
// The window that shows the machine's screen. It takes finished pictures
// (320x200 graphics or 640x200 text) and puts them on the window at 4:3,
// crisp, with black bars where the window has another shape.

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "hosts/common/png.h"
#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/sdl_resources.h"

// There is no display to open a window on (or it would not have us).
struct DisplayUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScreenView {
public:
    ScreenView();  // throws DisplayUnavailable
    ScreenView(const ScreenView&) = delete;
    ScreenView& operator=(const ScreenView&) = delete;

    // Draws the picture and hands it to the display without waiting for
    // the monitor's refresh.
    void Show(const RgbImage& picture);
    void ToggleFullScreen();
    void SetTitle(const char* title);
    // The renderer lost its textures (a device reset); make them anew.
    void ForgetTextures();

    Uint32 WindowId() const { return SDL_GetWindowID(window_.get()); }

private:
    void PrepareSource(int width, int height);
    void PrepareScaled(int width, int height);

    SdlSubsystem video_;
    SdlWindow window_;
    SdlRenderer renderer_;
    bool targets_ = false;  // the renderer can draw into textures
    SdlTexture source_;     // the picture at the machine's size
    int sourceWidth_ = 0, sourceHeight_ = 0;
    SdlTexture scaled_;     // the picture after the whole-number step
    int scaledWidth_ = 0, scaledHeight_ = 0;
};
