// SPDX-License-Identifier: MIT
#pragma once

#include "services/assets/level_pack.h"

// Draws the level numbered Level of the pack in force (PackInForce,
// game/run.h) on the freshly set-up playfield and sets up its moving
// obstacles.
void DrawLevel();

// Draws one level of a pack with the drawing state in force, and sets up
// its moving obstacles in Game, as DrawLevel does: the one interpreter of
// levels, for the game and for whatever shows a level of a pack.
void DrawPackLevel(const Level& level);
