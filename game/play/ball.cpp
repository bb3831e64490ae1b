// SPDX-License-Identifier: MIT
#include "game/play/play.h"
#include "game/run.h"
#include "game/state.h"
#include "services/console.h"
#include "services/graphics.h"

namespace {
bool Solid(int x, int y) { return GetPixel(x, y) != 0; }
}  // namespace

void MoveBall() {
    Delay(2);
    if (Game.BallY > 181) {
        // Fell out at the bottom.
        Game.AttemptOver = true;
        RunBallStepHook();
        return;
    }
    if (Game.BallY < 5) {
        // Left through a goal gap: the next level, and three lives there
        // once the end of the attempt has taken one.
        ++Game.Level;
        Game.AttemptOver = true;
        Game.Lives = 4;
        RunBallStepHook();
        return;
    }

    const bool above = Solid(Game.BallX + 1, Game.BallY - 1);
    const bool below = Solid(Game.BallX + 2, Game.BallY + 4);
    const bool left = Solid(Game.BallX - 1, Game.BallY + 2);
    const bool right = Solid(Game.BallX + 4, Game.BallY + 1);

    if (above || below || left || right) {
        // The click; its 600 Hz stays on until the next paddle step.
        Sound(500);
        Delay(3);
        Sound(600);
        Delay(3);
    }

    // Later assignments win: solid above and below sends the ball up,
    // solid left and right sends it left.
    if (above) Game.BallUp = false;
    if (left) Game.BallLeft = false;
    if (right) Game.BallLeft = true;
    if (below) Game.BallUp = true;

    Game.BallX = static_cast<std::int16_t>(Game.BallLeft ? Game.BallX - 1 : Game.BallX + 1);
    Game.BallY = static_cast<std::int16_t>(Game.BallUp ? Game.BallY - 1 : Game.BallY + 1);
    PutImage(Game.BallX, Game.BallY, Game.BallSprite, CopyPut);
    RunBallStepHook();
}
