// SPDX-License-Identifier: MIT
#pragma once

// One game from Level with three lives: attempt after attempt until the
// lives run out, the game is abandoned, or the pack's last level is
// cleared (Level one more than LastLevel, 11 for the ten).
void PlayGame();

// Whether another attempt follows one that ended with `livesLeft` lives
// (its own life already taken) on `level`: while lives are left and the
// pack's last level is not cleared.
bool GameGoesOn(int livesLeft, int level);

// The level FirstLevel() of the pack in force as its first attempt after
// the title shows it while the ball waits for its first move: the title
// drawn (the sprites and the drawing state come from it), the attempt set
// up, the level drawn, the paddle moved twice and the obstacles once. What
// shows a level to the player who writes it: the same screen the game
// then plays from.
void ShowLevelStart();

// The play loop of one attempt.
void PlayAttempt();

// One ball step: it reads four pixels around the ball and bounces off
// anything that is not background.
void MoveBall();
