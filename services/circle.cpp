// SPDX-License-Identifier: MIT
// Circles, drawn as ellipses so that they look round on the CGA screen,
// whose pixels are taller than wide.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "services/service_scope.h"

namespace {

// The vertical radius is the horizontal one times this, over 10000.
constexpr std::int64_t AspectNumerator = 8333;
constexpr int MaxRadius = 32767;

// The points of the first quadrant of a midpoint ellipse with radii rx and
// ry, from the top round to the right end; every row 0..ry gets at least
// one. The decisions are kept four times over so that they stay whole.
template <class Visit>
void EllipseQuadrant(std::int64_t rx, std::int64_t ry, Visit visit) {
    if (rx < 0 || ry < 0) return;
    if (ry == 0) {
        for (std::int64_t x = 0; x <= rx; ++x) visit(x, std::int64_t{0});
        return;
    }
    const std::int64_t rx2 = rx * rx;
    const std::int64_t ry2 = ry * ry;
    std::int64_t x = 0;
    std::int64_t y = ry;
    std::int64_t dx = 0;            // 2 ry^2 x
    std::int64_t dy = 2 * rx2 * y;  // 2 rx^2 y
    // Where the outline is flatter than 45 degrees, x moves at every step.
    std::int64_t decision = 4 * ry2 - 4 * rx2 * ry + rx2;
    while (dx < dy) {
        visit(x, y);
        ++x;
        dx += 2 * ry2;
        if (decision < 0) {
            decision += 4 * (dx + ry2);
        } else {
            --y;
            dy -= 2 * rx2;
            decision += 4 * (dx - dy + ry2);
        }
    }
    // Where it is steeper, y moves at every step.
    decision = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
    while (y >= 0) {
        visit(x, y);
        --y;
        dy -= 2 * rx2;
        if (decision > 0) {
            decision += 4 * (rx2 - dy);
        } else {
            ++x;
            dx += 2 * ry2;
            decision += 4 * (dx - dy + rx2);
        }
    }
}

void Put(std::int64_t x, std::int64_t y, int color) {
    if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return;
    TheMachine().Pixel(static_cast<int>(x), static_cast<int>(y)) = static_cast<std::uint8_t>(color & 3);
}

void SolidSpan(std::int64_t x1, std::int64_t x2, std::int64_t y, int color) {
    if (y < 0 || y >= ScreenHeight) return;
    raster::PatternSpan(static_cast<int>(std::clamp<std::int64_t>(x1, -1, ScreenWidth)),
                        static_cast<int>(std::clamp<std::int64_t>(x2, -1, ScreenWidth)), static_cast<int>(y),
                        SolidFillBytes, color);
}

void ThinEllipse(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry, int color) {
    EllipseQuadrant(rx, ry, [&](std::int64_t x, std::int64_t y) {
        Put(cx + x, cy + y, color);
        Put(cx - x, cy + y, color);
        Put(cx + x, cy - y, color);
        Put(cx - x, cy - y, color);
    });
}

// The band from the outline one pixel inside to the outline one pixel
// outside, everything between them included, so that it has no holes.
void ThickEllipse(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry, int color) {
    // Per row of the quadrant: how far out the outer outline reaches, and
    // where the inside of the inner outline begins.
    std::vector<std::int64_t> outerEnd(static_cast<std::size_t>(ry + 2), 0);
    EllipseQuadrant(rx + 1, ry + 1, [&](std::int64_t x, std::int64_t y) {
        auto& end = outerEnd[static_cast<std::size_t>(y)];
        end = std::max(end, x);
    });
    std::vector<std::int64_t> innerStart(static_cast<std::size_t>(ry + 2), 0);
    if (rx >= 1 && ry >= 1) {
        std::fill(innerStart.begin(), innerStart.begin() + ry, rx);
        EllipseQuadrant(rx - 1, ry - 1, [&](std::int64_t x, std::int64_t y) {
            auto& start = innerStart[static_cast<std::size_t>(y)];
            start = std::min(start, x);
        });
    }
    for (std::int64_t y = 0; y <= ry + 1; ++y) {
        const std::int64_t from = innerStart[static_cast<std::size_t>(y)];
        const std::int64_t to = outerEnd[static_cast<std::size_t>(y)];
        for (const std::int64_t row : {cy - y, cy + y}) {
            SolidSpan(cx + from, cx + to, row, color);
            SolidSpan(cx - to, cx - from, row, color);
        }
    }
}

}  // namespace

void Circle(int x, int y, int radius) {
    if (radius < 0 || radius > MaxRadius) {
        Graphics().Result = grError;
        return;
    }
    const DrawingState& drawing = Graphics().Drawing;
    const std::int64_t rx = radius;
    const std::int64_t ry = rx * AspectNumerator / 10000;
    // An outline wholly beside the screen leaves nothing.
    const bool beside = std::int64_t{x} + rx + 1 < 0 || std::int64_t{x} - rx - 1 >= ScreenWidth ||
                        std::int64_t{y} + ry + 1 < 0 || std::int64_t{y} - ry - 1 >= ScreenHeight;
    // Always solid: the line style's mask does not apply to circles.
    if (!beside) {
        if (drawing.Thickness == ThickWidth)
            ThickEllipse(x, y, rx, ry, drawing.Color);
        else
            ThinEllipse(x, y, rx, ry, drawing.Color);
    }
    TheMachine().VideoChanged();
}
