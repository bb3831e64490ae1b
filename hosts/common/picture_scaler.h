// SPDX-License-Identifier: MIT
#pragma once
// The picture at the machine's size put onto the window's pixels by the CPU,
// the way the window shows it (picture_layout.h): at 4:3, first enlarged by
// whole numbers with hard edges, then smoothly by the fraction that is left.
// Both steps are folded into precomputed taps, one per output column and
// one per output row: the two source pixels it lies between and how much of
// the second it takes. So any part of the output can be drawn on its own,
// and a change of a few source rows costs a few output rows.
//
// The smooth step is bilinear with 8-bit weights, blending along the row
// first, then between rows, each rounded to the nearest of 8 bits: the
// arithmetic of a graphics card's texture filter, so that the picture comes
// out the same to the pixel whichever way the window draws it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/common/picture_layout.h"

// A picture's 0x00RRGGBB pixels, borrowed, `Pitch` pixels from one row to
// the next.
struct PicturePixels {
    const std::uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0;
    std::ptrdiff_t Pitch = 0;

    std::uint32_t At(int x, int y) const { return Pixels[y * Pitch + x]; }
};

// Where the 8-bit channels of a 32-bit output pixel sit.
struct ChannelShifts {
    int Red = 16, Green = 8, Blue = 0;
    bool operator==(const ChannelShifts&) const = default;
};

// The output: the window's pixels, 32 bits each.
struct OutputPixels {
    std::uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0;
    std::ptrdiff_t Pitch = 0;  // in pixels
    ChannelShifts Shifts;
};

class PictureScaler {
public:
    // For a source of the given size in an output of the given size; the
    // taps are made again only when a size changed. True when one did.
    bool Prepare(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight);

    const PictureLayout& Layout() const { return layout_; }
    int OutputWidth() const { return outputWidth_; }
    int OutputHeight() const { return outputHeight_; }

    // The output pixels that show anything of the source rectangle; empty
    // (zero width or height) when none do.
    PictureRect OutputOf(const PictureRect& source) const;

    // Draws `area` of the output (output coordinates, inside the picture's
    // target) from the source.
    void Draw(const PicturePixels& source, const OutputPixels& output, const PictureRect& area);
    // Draws the whole output: the picture and the black bars around it.
    void DrawWhole(const PicturePixels& source, const OutputPixels& output);

    struct Tap {
        std::uint16_t First = 0;   // source column or row
        std::uint16_t Second = 0;  // the next one, or First when nothing is blended
        std::uint16_t Weight = 0;  // of Second, in 256ths (0 when Second == First)
        bool operator==(const Tap&) const = default;
    };
    const std::vector<Tap>& ColumnTaps() const { return columns_; }
    const std::vector<Tap>& RowTaps() const { return rows_; }

private:
    // The source row scaled along its length for output columns [x0, x1),
    // kept for the next output row, which mostly needs the same one.
    const std::uint32_t* ScaledRow(const PicturePixels& source, int row, int x0, int x1);

    PictureLayout layout_;
    int outputWidth_ = 0, outputHeight_ = 0, sourceWidth_ = 0, sourceHeight_ = 0;
    std::vector<Tap> columns_;  // one per column of the target
    std::vector<Tap> rows_;     // one per row of the target
    std::vector<std::uint32_t> lines_[2];
    int lineRows_[2] = {-1, -1};
};

// The taps of one direction: `target` output pixels showing `source` pixels
// enlarged by `prescale` with hard edges first.
std::vector<PictureScaler::Tap> MakeTaps(int target, int source, int prescale);
