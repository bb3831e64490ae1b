// SPDX-License-Identifier: MIT
#include "game/play/attempt.h"

#include <string>

#include "game/centre_x.h"
#include "game/state.h"
#include "services/graphics.h"

void SetUpAttempt() {
    Game.BallUp = true;
    Game.BallLeft = true;
    ClearViewPort();
    SetLineStyle(SolidLn, 0, ThickWidth);
    Game.BallX = StartBallX;
    Game.BallY = StartBallY;
    Game.AttemptOver = false;

    // Both walls end on row 220, below the screen: the playfield has no
    // floor, and its side walls run down to the last row.
    SetColor(2);
    Rectangle(1, 1, 319, 220);
    SetColor(1);
    Rectangle(5, 5, 315, 220);

    const std::string livesText = std::to_string(Game.Lives);
    const std::string livesLine = "Lives left : " + livesText;
    OutTextXY(CentreX(livesLine), 185, livesLine);

    Game.ObstacleCount = 0;
}

void CutGoalGap(std::int16_t GapX) {
    SetColor(0);
    for (int n = 5; n >= -10; --n) Rectangle(GapX - 9, n, GapX + 9, n + 10);
}
