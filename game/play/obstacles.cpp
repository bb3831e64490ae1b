// SPDX-License-Identifier: MIT
#include "game/play/obstacles.h"

#include "game/state.h"
#include "services/graphics.h"

void MoveObstacles() {
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && Game.ObstacleCount <= 1) break;
        Obstacle& obstacle = Game.Obstacles[i];
        // Left first, then right on what that left: the obstacle turns and
        // moves back at once at its left end, but pauses a step at the right.
        if (obstacle.MovingLeft) {
            if (obstacle.X > obstacle.MinX) {
                --obstacle.X;
            } else {
                obstacle.MovingLeft = false;
            }
        }
        if (!obstacle.MovingLeft) {
            if (obstacle.X < obstacle.MaxX) {
                ++obstacle.X;
            } else {
                obstacle.MovingLeft = true;
            }
        }
        PutImage(obstacle.X, obstacle.Y, Game.PaddleSprite, CopyPut);
    }
}
