// SPDX-License-Identifier: MIT
#pragma once
// Inside the graphics services: the drawing state and the registered driver
// and fonts of a run (its ServiceScope holds them). Shared by the files that implement graphics.h; the game
// never includes this.

#include <array>
#include <cstdint>
#include <optional>

#include "services/assets/assets.h"
#include "services/graphics.h"

constexpr FillPatternType SolidFillBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// What InitGraph leaves: colour 3, solid thin lines, solid fill in colour 3,
// the 8x8 font horizontal at size 1.
struct DrawingState {
    int Color = 3;
    int LineStyle = SolidLn;
    std::uint16_t LinePattern = 0xFFFF;  // the mask of the style in force
    int Thickness = NormWidth;
    int FillPattern = SolidFill;
    int FillColor = 3;
    FillPatternType FillBytes = SolidFillBytes;  // the bytes of the pattern in force
    FillPatternType UserFillBytes = SolidFillBytes;
    int Font = DefaultFont;
    int Direction = HorizDir;
    int CharSize = 1;
    bool operator==(const DrawingState&) const = default;
};

struct GraphicsLibrary {
    DrawingState Drawing;
    std::optional<DriverDescription> Driver;
    // Indexed by font number; DefaultFont is the bitmap font below.
    std::array<std::optional<StrokeFont>, 5> Fonts;
    // DefaultFont's glyphs once registered; until then the built-in ones.
    std::optional<BitmapFont> DefaultFontGlyphs;
    int Result = grOk;
    bool Active = false;
    int Mode = 0;  // the mode InitGraph entered, while Active
};

// The predefined pattern numbered EmptyFill..CloseDotFill.
const FillPatternType& PredefinedFillPattern(int pattern);

// Primitives shared by the files that draw. All clip to the screen and
// leave telling the machine about the change to their caller.
namespace raster {
void Plot(int x, int y, int color);
// A one-pixel line, Bresenham from the first end to the second, both ends
// drawn; `mask` is applied along the line from bit 15, restarting per line.
void ThinLine(int x1, int y1, int x2, int y2, int color, std::uint16_t mask);
// The same with room for coordinates beyond the int range after offsets.
void ThinLine64(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int color,
                std::uint16_t mask);
// Columns x1..x2 (x1 <= x2) of row y with a fill pattern anchored to the screen.
void PatternSpan(int x1, int x2, int y, const FillPatternType& pattern, int color);
}  // namespace raster
