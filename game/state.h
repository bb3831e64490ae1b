// SPDX-License-Identifier: MIT
#pragma once
// The game's one record of global state. Every procedure of the game reads
// and writes these fields directly; there is one instance for the whole run.

#include <cstdint>

#include "services/graphics.h"

struct Obstacle {
    std::int16_t X = 0;      // left column of its image
    std::int16_t Y = 0;      // top row of its image, fixed for the attempt
    std::int16_t MinX = 0;   // turning columns
    std::int16_t MaxX = 0;
    bool MovingLeft = false;
};

// Where the ball starts every attempt, and the paddle every game.
constexpr std::int16_t StartBallX = 25;
constexpr std::int16_t StartBallY = 29;
constexpr std::int16_t StartPaddleX = 150;

struct GameState {
    std::int16_t Level = 1;               // 1..LastLevel() in play; one more once the last is cleared
    std::int16_t Lives = 3;               // -1..4
    bool AttemptOver = false;
    std::int16_t BallX = StartBallX;      // top-left pixel of BallSprite
    std::int16_t BallY = StartBallY;      // 4..182
    bool BallUp = true;
    bool BallLeft = true;
    std::int16_t PaddleX = StartPaddleX;  // 9..291; the paddle's row is always PaddleRow
    // Nothing sets this before the first paddle step of the first game: the
    // paddle sets off to the right, away from the ball's side of the screen.
    bool PaddleRight = true;
    std::int16_t ObstacleCount = 0;       // 0..2, set by the level
    Obstacle Obstacles[2];
    std::int16_t TuneIndex = 0;           // 0..40; 0 before the first note
    std::int16_t TuneTicks = 0;
    Image BallSprite;                     // 4x4
    Image PaddleSprite;                   // 23x7
};

constexpr int PaddleRow = 175;

// The record of the run in progress. It lives exactly as long as its run:
// the run's owner (ProgramRun, game/run.h) makes it fresh when the run begins
// and ends it with the run.
extern GameState& Game;
