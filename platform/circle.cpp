// Circles, drawn as ellipses so that they look round on the CGA screen,
// whose pixels are taller than wide.
#include <cstdint>

#include "platform/graphics_state.h"
#include "platform/machine.h"

namespace {

// The vertical radius is the horizontal one times this, over 10000.
constexpr std::int64_t AspectNumerator = 8333;
constexpr int MaxRadius = 32767;

struct EllipseBrush {
    int CentreX;
    int CentreY;
    int Color;
    bool Thick;

    // The four mirror images of the point (dx, dy) of the first quadrant.
    // A thick outline gets copies beside each point across the direction the
    // outline runs in there, as a thick line does: above and below where it
    // is flat, left and right where it is steep.
    void Points(std::int64_t dx, std::int64_t dy, bool steep) const {
        for (const std::int64_t sx : {-dx, dx})
            for (const std::int64_t sy : {-dy, dy}) {
                const std::int64_t px = CentreX + sx;
                const std::int64_t py = CentreY + sy;
                if (!Thick) {
                    Put(px, py);
                } else if (steep) {
                    for (int side = -1; side <= 1; ++side) Put(px + side, py);
                } else {
                    for (int side = -1; side <= 1; ++side) Put(px, py + side);
                }
            }
    }

    void Put(std::int64_t px, std::int64_t py) const {
        if (px < 0 || py < 0 || px >= ScreenWidth || py >= ScreenHeight) return;
        TheMachine().Pixel(static_cast<int>(px), static_cast<int>(py)) = static_cast<std::uint8_t>(Color & 3);
    }
};

// Midpoint ellipse with radii rx and ry, decisions kept four times over so
// that they stay whole numbers.
void Ellipse(const EllipseBrush& brush, std::int64_t rx, std::int64_t ry) {
    if (ry == 0) {
        for (std::int64_t x = 0; x <= rx; ++x) brush.Points(x, 0, false);
        return;
    }
    const std::int64_t rx2 = rx * rx;
    const std::int64_t ry2 = ry * ry;
    std::int64_t x = 0;
    std::int64_t y = ry;
    std::int64_t dx = 0;             // 2 ry^2 x
    std::int64_t dy = 2 * rx2 * y;   // 2 rx^2 y
    // Where the outline is flatter than 45 degrees, x moves at every step.
    std::int64_t decision = 4 * ry2 - 4 * rx2 * ry + rx2;
    while (dx < dy) {
        brush.Points(x, y, false);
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
        brush.Points(x, y, true);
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

}  // namespace

void Circle(int x, int y, int radius) {
    if (radius < 0 || radius > MaxRadius) {
        Graphics().Result = grError;
        return;
    }
    const DrawingState& drawing = Graphics().Drawing;
    // Always solid: the line style's mask does not apply to circles.
    const EllipseBrush brush{x, y, drawing.Color, drawing.Thickness == ThickWidth};
    const std::int64_t rx = radius;
    const std::int64_t ry = rx * AspectNumerator / 10000;
    // An outline wholly beside the screen leaves nothing.
    const bool beside = std::int64_t{x} + rx + 1 < 0 || std::int64_t{x} - rx - 1 >= ScreenWidth ||
                        std::int64_t{y} + ry + 1 < 0 || std::int64_t{y} - ry - 1 >= ScreenHeight;
    if (!beside) Ellipse(brush, rx, ry);
    TheMachine().VideoChanged();
}
