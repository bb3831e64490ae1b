// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"
#include "services/service_scope.h"

namespace raster {

namespace {

bool OnScreen(std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < ScreenWidth && y < ScreenHeight; }

}  // namespace

void Plot(int x, int y, int color) {
    if (!OnScreen(x, y)) return;
    TheMachine().Pixel(x, y) = static_cast<std::uint8_t>(color & 3);
}

void ThinLine(int x1, int y1, int x2, int y2, int color, std::uint16_t mask) {
    ThinLine64(x1, y1, x2, y2, color, mask);
}

void ThinLine64(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int color,
                std::uint16_t mask) {
    // A line wholly beside the screen leaves nothing.
    if (std::max(x1, x2) < 0 || std::min(x1, x2) >= ScreenWidth || std::max(y1, y2) < 0 ||
        std::min(y1, y2) >= ScreenHeight)
        return;
    const auto value = static_cast<std::uint8_t>(color & 3);
    Machine& machine = TheMachine();
    const std::int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
    const std::int64_t dy = -(y2 > y1 ? y2 - y1 : y1 - y2);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    // Bresenham's error term, with dx kept positive or zero and dy negative or zero, so one loop
    // serves every slope and direction.
    std::int64_t error = dx + dy;
    int bit = 15;
    bool entered = false;
    for (;;) {
        if (OnScreen(x1, y1)) {
            entered = true;
            if ((mask >> bit) & 1u) machine.Pixel(static_cast<int>(x1), static_cast<int>(y1)) = value;
        } else if (entered) {
            // Both coordinates move one way only: once off, it stays off.
            break;
        }
        // Adding 15 modulo 16 moves one bit down and wraps from 0 to 15. It also happens for
        // pixels off the screen, so clipping does not shift the dashes.
        bit = (bit + 15) & 15;
        if (x1 == x2 && y1 == y2) break;
        // Both tests use the value from before either step, so x and y can move together. From
        // (0,0) to (4,2) the error starts at 2 and the line visits (1,1), (2,1) and (3,2).
        const std::int64_t twice = 2 * error;
        if (twice >= dy) { error += dy; x1 += sx; }
        if (twice <= dx) { error += dx; y1 += sy; }
    }
}

void PatternSpan(int x1, int x2, int y, const FillPatternType& pattern, int color) {
    if (y < 0 || y >= ScreenHeight) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, ScreenWidth - 1);
    if (x1 > x2) return;
    std::uint8_t* row = &TheMachine().Pixel(0, y);
    const std::uint8_t bits = pattern[static_cast<std::size_t>(y & 7)];
    const auto value = static_cast<std::uint8_t>(color & 3);
    // These two patterns give the whole row one value, so no bit needs testing per pixel.
    if (bits == 0xFF || bits == 0x00) {
        std::memset(row + x1, bits == 0 ? 0 : value, static_cast<std::size_t>(x2 - x1 + 1));
        return;
    }
    // Column 10 uses bit 5, as 10 & 7 is 2. A clear bit paints colour 0 over what was there.
    for (int x = x1; x <= x2; ++x) row[x] = ((bits >> (7 - (x & 7))) & 1u) ? value : 0;
}

}  // namespace raster
