// SPDX-License-Identifier: MIT
#pragma once

// One game from Level with three lives: attempt after attempt until the
// lives run out, the game is abandoned, or level 10 is cleared (Level 11).
void PlayGame();

// Whether another attempt follows one that ended with `livesLeft` lives
// (its own life already taken) on `level`: while lives are left and level
// 10 is not cleared.
bool GameGoesOn(int livesLeft, int level);

// The play loop of one attempt.
void PlayAttempt();

// One ball step: it reads four pixels around the ball and bounces off
// anything that is not background.
void MoveBall();
