#include "game/state.h"
#include "play/attempt.h"
#include "play/levels.h"
#include "play/obstacles.h"
#include "play/paddle.h"
#include "play/play.h"

void PlayGame() {
    do {
        SetUpAttempt();
        DrawLevel();
        PlayAttempt();
        --Game.Lives;
    } while (Game.Lives >= 1 && Game.Level <= 10);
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
