// SPDX-License-Identifier: MIT
#pragma once

// Moves and redraws the moving obstacles of levels 9 and 10, one pixel.
void MoveObstacles();
