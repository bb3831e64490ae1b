// SPDX-License-Identifier: MIT
#pragma once
// The picture in the window: the game's frame as the window's thread took
// it last, the rows of it not shown yet, and the pixels drawn from it. Only
// what changed is drawn again and handed to the display; an exposed or
// resized window gets it all.

#include <vector>

#include "hosts/common/picture.h"
#include "hosts/sdl/window_link.h"
#include "hosts/sdl/window_view.h"
#include "machine/frame.h"

class WindowPicture {
public:
    WindowPicture();

    // Takes what the game changed since the last look; false when nothing.
    bool TakeFrom(WindowLink& link);
    // The display lost the picture, or must show it anew: all of it next time.
    void RedrawAll() { redrawAll_ = true; }

    bool HaveFrame() const { return haveFrame_; }
    bool IsText() const { return haveFrame_ && !frame_.IsGraphics(); }
    // The newest text frame taken, for an end without the game.
    const TextFrame& LastText() const { return lastText_; }

    // Whether showing it now, with the cursor `cursorOn`, would change
    // what the window shows.
    bool Changed(bool cursorOn) const;
    void Show(WindowView& view, bool cursorOn);

private:
    Frame frame_;
    ChangedRows changed_;               // its rows not shown yet
    Picture picture_;              // frame_ as pixels
    std::vector<PictureRect> changes_;  // of the picture, for one present; kept, not made anew
    bool haveFrame_ = false;
    TextFrame lastText_;
    bool redrawAll_ = true;             // nothing shown yet, or exposed, resized
    bool shownCursor_ = false;
};
