// SPDX-License-Identifier: MIT
// Lines and rectangle outlines in the line style and thickness in force.
#include <algorithm>

#include "machine/machine.h"
#include "services/service_scope.h"

namespace {

// Dash, gap, dot, gap.
constexpr std::uint16_t CenterLineMask = 0xFC30;

// A line in the current style without telling the machine: a thick line is
// the line and two copies beside it across its main direction, each copy
// clipped and masked on its own.
void StyledLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    const DrawingState& drawing = Graphics().Drawing;
    raster::ThinLine64(x1, y1, x2, y2, drawing.Color, drawing.LinePattern);
    if (drawing.Thickness != ThickWidth) return;
    const std::int64_t width = x2 > x1 ? x2 - x1 : x1 - x2;
    const std::int64_t height = y2 > y1 ? y2 - y1 : y1 - y2;
    const bool flat = width >= height;
    for (const int side : {-1, 1}) {
        const std::int64_t ox = flat ? 0 : side;
        const std::int64_t oy = flat ? side : 0;
        raster::ThinLine64(x1 + ox, y1 + oy, x2 + ox, y2 + oy, drawing.Color, drawing.LinePattern);
    }
}

}  // namespace

void SetLineStyle(int style, unsigned pattern, int thickness) {
    std::uint16_t mask = 0;
    switch (style) {
    case SolidLn: mask = 0xFFFF; break;
    case DottedLn: mask = 0xCCCC; break;
    case CenterLn: mask = CenterLineMask; break;
    case DashedLn: mask = 0xF8F8; break;
    case UserBitLn: mask = static_cast<std::uint16_t>(pattern & 0xFFFFu); break;
    default: Graphics().Result = grError; return;
    }
    if (thickness != NormWidth && thickness != ThickWidth) {
        Graphics().Result = grError;
        return;
    }
    DrawingState& drawing = Graphics().Drawing;
    drawing.LineStyle = style;
    drawing.LinePattern = mask;
    drawing.Thickness = thickness;
}

void Line(int x1, int y1, int x2, int y2) {
    StyledLine(x1, y1, x2, y2);
    TheMachine().VideoChanged();
}

void Rectangle(int x1, int y1, int x2, int y2) {
    // Normalised, so that the dashes of a styled outline do not depend on
    // the order the corners came in.
    const std::int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    const std::int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    StyledLine(left, top, right, top);
    StyledLine(right, top, right, bottom);
    StyledLine(right, bottom, left, bottom);
    StyledLine(left, bottom, left, top);
    TheMachine().VideoChanged();
}
