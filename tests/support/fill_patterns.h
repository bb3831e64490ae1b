// SPDX-License-Identifier: MIT
#pragma once
// What a fill pattern paints, for tests that check patterned areas: the
// patterns are the graphics services' own (PredefinedFillPattern).

#include "services/graphics.h"
#include "services/graphics_library.h"

// The colour that `pattern` in `colour` gives the pixel (x, y): anchored to
// the screen, a 0 bit painting colour 0.
inline int PatternColour(const FillPatternType& pattern, int colour, int x, int y) {
    return (pattern[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1 ? colour : 0;
}

inline int BkSlashColour(int colour, int x, int y) {
    return PatternColour(PredefinedFillPattern(BkSlashFill), colour, x, y);
}
