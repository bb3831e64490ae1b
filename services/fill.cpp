// SPDX-License-Identifier: MIT
// Fill patterns, the fill style and filled bars.
#include <algorithm>

#include "machine/machine.h"
#include "services/service_scope.h"

namespace {

// One byte per row, bit 7 the leftmost column of each group of eight.
constexpr std::array<FillPatternType, CloseDotFill + 1> Patterns{{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EmptyFill
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // SolidFill
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // LineFill: horizontal stripes
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LtSlashFill: thin /
    {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78},  // SlashFill: wide /
    {0x0F, 0x87, 0xC3, 0xE1, 0xF0, 0x78, 0x3C, 0x1E},  // BkSlashFill: wide back-slash
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // LtBkSlashFill: thin back-slash
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // HatchFill: square grid
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // XHatchFill: diagonal grid
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // InterleaveFill
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  // WideDotFill
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // CloseDotFill
}};

bool ValidColor(int color) { return color >= 0 && color <= 3; }

}  // namespace

const FillPatternType& PredefinedFillPattern(int pattern) {
    return Patterns[static_cast<std::size_t>(std::clamp(pattern, EmptyFill, CloseDotFill))];
}

void SetFillStyle(int pattern, int color) {
    // The user pattern is chosen only by giving its bytes (SetFillPattern).
    if (pattern < EmptyFill || pattern > CloseDotFill || !ValidColor(color)) {
        Graphics().Result = grError;
        return;
    }
    DrawingState& drawing = Graphics().Drawing;
    drawing.FillPattern = pattern;
    drawing.FillBytes = PredefinedFillPattern(pattern);
    drawing.FillColor = color;
}

void SetFillPattern(const FillPatternType& pattern, int color) {
    if (!ValidColor(color)) {
        Graphics().Result = grError;
        return;
    }
    DrawingState& drawing = Graphics().Drawing;
    drawing.FillPattern = UserFill;
    drawing.UserFillBytes = pattern;
    drawing.FillBytes = pattern;
    drawing.FillColor = color;
}

void Bar(int x1, int y1, int x2, int y2) {
    const DrawingState& drawing = Graphics().Drawing;
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), ScreenWidth - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), ScreenHeight - 1);
    for (int y = top; y <= bottom; ++y) raster::PatternSpan(left, right, y, drawing.FillBytes, drawing.FillColor);
    TheMachine().VideoChanged();
}
