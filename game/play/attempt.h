// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Clears the screen, draws the two walls and the lives line and puts the
// ball back at its start; the level is drawn on top by DrawLevel.
void SetUpAttempt();

// Cuts a goal gap through both top walls around column GapX, in colour 0
// and the line thickness in force. Leaves colour 0 current.
void CutGoalGap(std::int16_t GapX);
