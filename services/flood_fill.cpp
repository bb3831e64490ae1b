// SPDX-License-Identifier: MIT
// Four-connected flood fill with the fill pattern in force.
#include <vector>

#include "machine/machine.h"
#include "services/service_scope.h"

namespace {

// A pixel to fill from, and the span it was found next to: that span is
// filled already and need not be looked at again.
struct Seed {
    int X;
    int Y;
    int FromY;
    int FromLeft;
    int FromRight;
};

}  // namespace

void FloodFill(int x, int y, int border) {
    Machine& machine = TheMachine();
    if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight || machine.Pixel(x, y) == border) {
        machine.VideoChanged();
        return;
    }
    const DrawingState& drawing = Graphics().Drawing;
    const std::uint8_t* screen = machine.Pixels.data();
    // A pattern paints colour 0 as well, and may paint the border colour:
    // what has been filled is known only from this record, not the screen.
    std::vector<std::uint8_t> visited(machine.Pixels.size(), 0);
    const auto fillable = [&](int px, int py) {
        const auto at = static_cast<std::size_t>(py * ScreenWidth + px);
        return visited[at] == 0 && screen[at] != border;
    };

    std::vector<Seed> pending;
    pending.reserve(256);
    pending.push_back({x, y, -1, 0, -1});
    while (!pending.empty()) {
        const Seed seed = pending.back();
        pending.pop_back();
        if (!fillable(seed.X, seed.Y)) continue;
        int left = seed.X;
        int right = seed.X;
        while (left > 0 && fillable(left - 1, seed.Y)) --left;
        while (right < ScreenWidth - 1 && fillable(right + 1, seed.Y)) ++right;
        std::fill(visited.begin() + seed.Y * ScreenWidth + left, visited.begin() + seed.Y * ScreenWidth + right + 1,
                  std::uint8_t{1});
        raster::PatternSpan(left, right, seed.Y, drawing.FillBytes, drawing.FillColor);
        // One seed for every run of fillable pixels above and below the span.
        for (const int row : {seed.Y - 1, seed.Y + 1}) {
            if (row < 0 || row >= ScreenHeight) continue;
            bool inRun = false;
            for (int column = left; column <= right; ++column) {
                if (row == seed.FromY && column >= seed.FromLeft && column <= seed.FromRight) {
                    column = seed.FromRight;
                    inRun = false;
                    continue;
                }
                const bool open = fillable(column, row);
                if (open && !inRun) pending.push_back({column, row, seed.Y, left, right});
                inRun = open;
            }
        }
    }
    machine.VideoChanged();
}
