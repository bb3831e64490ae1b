// SPDX-License-Identifier: MIT
#include "game/play/attempt.h"
#include "game/play/levels.h"
#include "game/play/obstacles.h"
#include "game/play/paddle.h"
#include "game/play/play.h"
#include "game/registration.h"
#include "game/run.h"
#include "game/state.h"
#include "game/title.h"

void PlayGame() {
    do {
        SetUpAttempt();
        DrawLevel();
        PlayAttempt();
        --Game.Lives;
    } while (GameGoesOn(Game.Lives, Game.Level));
}

bool GameGoesOn(int livesLeft, int level) { return livesLeft >= 1 && level <= LastLevel(); }

void ShowLevelStart() {
    RegisterGraphics();
    DrawTitleScreen();
    Game.Level = static_cast<std::int16_t>(FirstLevel());
    SetUpAttempt();
    DrawLevel();
    MovePaddle();
    MovePaddle();
    if (Game.ObstacleCount != 0) MoveObstacles();
}

void PlayAttempt() {
    // A step always runs to its end: the attempt may end in a paddle step,
    // and the ball still takes its own step after it.
    do {
        MovePaddle();
        MovePaddle();
        if (Game.ObstacleCount != 0) MoveObstacles();
        MoveBall();
    } while (!Game.AttemptOver);
}
