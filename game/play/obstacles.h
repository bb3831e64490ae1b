// SPDX-License-Identifier: MIT
#pragma once

// Moves and redraws the level's moving obstacles (levels 9 and 10 of the
// ten), one pixel.
void MoveObstacles();
