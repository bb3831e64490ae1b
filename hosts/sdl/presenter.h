// SPDX-License-Identifier: MIT
#pragma once
// A way of putting the picture on the window. The window surface is the
// usual one; the renderer serves where there is no window surface.

#include <span>
#include <stdexcept>

#include "hosts/common/picture_layout.h"
#include "hosts/common/picture_scaler.h"

// There is no display to open a window on (or it would not have us), or
// no way to draw in the window that was opened.
struct DisplayUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows `picture`. `changes` are the rectangles of it (in its own
    // pixels) that changed since the last call; with `whole` all of the
    // window is drawn again (the first time, after a resize, an expose or a
    // change of mode).
    virtual void Show(const PicturePixels& picture, std::span<const PictureRect> changes, bool whole) = 0;
    // The renderer lost its textures (a device reset); make them anew.
    virtual void ForgetTextures() {}
};
