// SPDX-License-Identifier: MIT
#pragma once

#include "services/graphics.h"

// Enters graphics mode afresh, draws the title screen, captures BallSprite
// and PaddleSprite from it, and leaves the drawing state later screens use.
void DrawTitleScreen();

// The paddle's fill; level 3 fills its disc with it too.
constexpr FillPatternType Checkerboard{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
