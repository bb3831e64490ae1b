// SPDX-License-Identifier: MIT
#pragma once

// Draws the level numbered Level on the freshly set-up playfield and, on
// levels 9 and 10, sets up the moving obstacles.
void DrawLevel();
