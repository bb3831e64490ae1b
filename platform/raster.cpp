/*
 * Draws pixels and thin lines into the machine's graphics screen. Lines clip pixel by pixel
 * through Plot, so their ends may lie outside. Neither bumps VideoGeneration; that is left to the
 * caller.
 */
#include <cstdlib>

#include "platform/graphics_state.h"
#include "platform/machine.h"

namespace raster {

void Plot(int x, int y, int color) {
    if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return;
    TheMachine().Pixel(x, y) = static_cast<std::uint8_t>(color & 3);
}

void ThinLine(int x1, int y1, int x2, int y2, int color, std::uint16_t mask) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int bit = 15;
    for (;;) {
        if ((mask >> bit) & 1u) Plot(x1, y1, color);
        // Steps down one bit, from 0 back to 15.
        bit = (bit + 15) % 16;
        if (x1 == x2 && y1 == y2) break;
        const int twice = 2 * error;
        if (twice >= dy) { error += dy; x1 += sx; }
        if (twice <= dx) { error += dx; y1 += sy; }
    }
}

}  // namespace raster
