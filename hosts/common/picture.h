// SPDX-License-Identifier: MIT
#pragma once
// A picture: a frame as the pixels a player sees, kept from one frame to
// the next so that only what changed is drawn again: graphics mode 320x200
// through the driver's palette, text mode 640x200 of 8x8 glyphs in the
// sixteen text colours, with the cursor as an underline on the two bottom
// rows of its cell, in the cell's foreground colour. Pixels are 0x00RRGGBB.

#include <cstdint>
#include <vector>

#include "hosts/common/picture_layout.h"
#include "hosts/common/picture_scaler.h"
#include "machine/frame.h"

constexpr int TextPictureWidth = TextColumns * 8;   // 640
constexpr int TextPictureHeight = TextRows * 8;     // 200

// The sixteen colours of the text screen, 0..15.
Rgb TextColourRgb(int colour);

class Picture {
public:
    Picture();

    // Draws the rows of `frame` marked in `changed` (all of them when the
    // mode changed since the last call), the text cursor lit or not.
    // Afterwards the picture rows of those frame rows are new.
    void Update(const Frame& frame, const ChangedRows& changed, bool cursorLit);
    // Lights the text cursor or puts it out, drawing its cell only; the
    // cell's rectangle, or an empty one when nothing changed.
    PictureRect SetCursor(const Frame& frame, bool cursorLit);

    int Width() const { return width_; }
    int Height() const { return height_; }
    PicturePixels Pixels() const { return {pixels_.data(), width_, height_, width_}; }
    // The picture rows that frame rows [first, end) are drawn in.
    PictureRect RowsOf(int first, int end) const;

private:
    void DrawGraphicsRows(const GraphicsFrame& graphics, int first, int end);
    void DrawTextCell(const TextFrame& text, int column, int row, bool cursor);

    std::vector<std::uint32_t> pixels_;
    int width_ = 0, height_ = 0;
    bool graphics_ = false;
    bool cursorLit_ = false;
};
