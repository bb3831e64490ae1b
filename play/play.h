#pragma once

// One game from Level with three lives: attempt after attempt until the
// lives run out, the game is abandoned, or level 10 is cleared (Level 11).
void PlayGame();

// The play loop of one attempt.
void PlayAttempt();

// One ball step: it reads four pixels around the ball and bounces off
// anything that is not background.
void MoveBall();
