// SPDX-License-Identifier: MIT
#pragma once
// What the page's canvas must be given of a new frame: the picture as RGBA
// pixels for the canvas, and the boxes in which they differ from what it
// was given last. Most frames of play move a ball and a paddle, so the
// page uploads a few small boxes instead of the whole picture, and never
// has to look for them itself.

#include <cstdint>
#include <span>
#include <vector>

// A box of picture pixels, in picture pixels.
struct PictureBox {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const PictureBox&) const = default;
};

class PictureBoxes {
public:
    // Rows of changes with no more than this many rows between them are
    // one box: a box costs the canvas more than a few rows of it.
    static constexpr int RowsApart = 8;

    // A picture of `width` x `height` pixels, all of it new: the next
    // boxes are the whole picture.
    void Reset(int width, int height);
    // Writes picture row `y` (0x00RRGGBB pixels) into the RGBA pixels as
    // the canvas takes them, and keeps the span of pixels that changed.
    void ConvertRow(int y, const std::uint32_t* pixels);
    // The boxes changed since the last call, top to bottom; each is as
    // wide as the changes of its rows.
    std::span<const PictureBox> TakeBoxes();

    const std::uint8_t* Rgba() const { return rgba_.data(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    struct Span {
        int Left = 0, End = 0;  // End == Left: nothing changed
    };
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgba_;
    std::vector<Span> changed_;  // per row
    bool whole_ = false;
    std::vector<PictureBox> boxes_;
};
