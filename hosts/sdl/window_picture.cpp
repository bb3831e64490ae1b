// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_picture.h"

// Keeps the newest frame and its unshown rows: TakeFrom fetches them, Changed tells whether a
// showing is due, and Show turns them into rectangles, with one place more reserved for the
// cursor's cell.
WindowPicture::WindowPicture() { changes_.reserve(ChangedRows::MaxRows + 1); }

bool WindowPicture::TakeFrom(WindowLink& link) {
    if (!link.TakeFrame(frame_, changed_)) return false;
    haveFrame_ = true;
    if (!frame_.IsGraphics()) lastText_ = frame_.Text();
    return true;
}

bool WindowPicture::Changed(bool cursorOn) const {
    if (!haveFrame_) return false;
    if (changed_.Any() || redrawAll_) return true;
    // A blink alone counts only over text, against the cursor state last shown.
    return !frame_.IsGraphics() && cursorOn != shownCursor_;
}

void WindowPicture::Show(WindowView& view, bool cursorOn) {
    changes_.clear();
    if (changed_.Any()) {
        picture_.Update(frame_, changed_, cursorOn);
        changed_.ForEachRun(FrameRows(frame_), [&](int first, int end) { changes_.push_back(picture_.RowsOf(first, end)); });
        // Cleared only after both the pixels and the rectangles have been made from these rows.
        changed_.Clear();
    }
    // The blink draws the cursor's cell, not the whole picture.
    const PictureRect cell = picture_.SetCursor(frame_, cursorOn);
    if (cell.Width > 0) changes_.push_back(cell);
    view.Show(picture_.Pixels(), changes_, redrawAll_);
    shownCursor_ = cursorOn;
    redrawAll_ = false;
}
