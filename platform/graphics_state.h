#pragma once
// Inside the graphics services: the one drawing state and the registered
// driver and fonts. Shared by the files that implement graphics.h; the game
// never includes this.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/assets.h"
#include "platform/graphics.h"

struct DrawingState {
    int Color = 3;
    int LineStyle = SolidLn;
    std::uint16_t LinePattern = 0xFFFF;  // the mask of the style in force
    int Thickness = NormWidth;
    int FillPattern = SolidFill;
    int FillColor = 3;
    FillPatternType FillBytes{};          // the bytes of the pattern in force
    FillPatternType UserFillBytes{};
    int Font = DefaultFont;
    int Direction = HorizDir;
    int CharSize = 1;
};

struct GraphicsLibrary {
    DrawingState Drawing;
    std::optional<DriverDescription> Driver;
    // Indexed by font number; DefaultFont is built in and never registered.
    std::array<std::optional<StrokeFont>, 5> Fonts;
    int Result = grOk;
    bool Active = false;
};

// The one graphics library of the program.
GraphicsLibrary& Graphics();

// Primitives shared by the files that draw. All clip to the screen.
namespace raster {
void Plot(int x, int y, int color);
// A one-pixel line, Bresenham from the first end to the second, both ends
// drawn; `mask` is applied along the line from bit 15, restarting per line.
void ThinLine(int x1, int y1, int x2, int y2, int color, std::uint16_t mask);
}  // namespace raster
