// SPDX-License-Identifier: MIT
#include "game/play/paddle.h"

#include "game/state.h"
#include "machine/keys.h"
#include "services/console.h"
#include "services/graphics.h"

void MovePaddle() {
    // Ends the ball's click, if one is sounding.
    NoSound();

    std::uint8_t key = 0;  // no key acts like the 0 of an extended key: not at all
    if (KeyPressed()) {
        key = ReadKey();
        if (!KeyPressed() && key == EscCode) {
            // ESC alone: the game is abandoned, and this paddle step ends here.
            Game.AttemptOver = true;
            Game.Lives = 0;
            NoSound();
            return;
        }
        // ESC with a key behind it is dropped, and that key is taken as it comes.
        if (KeyPressed() && key == EscCode) key = ReadKey();
    }

    if (Game.PaddleRight && key == ScanLeft) Game.PaddleRight = false;
    if (!Game.PaddleRight && key == ScanRight) Game.PaddleRight = true;

    // Right first, then left on what that left: so the paddle turns and
    // moves back at once at the right end, but pauses a step at the left.
    if (Game.PaddleRight) {
        if (Game.PaddleX > 290) Game.PaddleRight = false;
        if (Game.PaddleX <= 290) {
            ++Game.PaddleX;
            PutImage(Game.PaddleX, PaddleRow, Game.PaddleSprite, CopyPut);
        }
    }
    if (!Game.PaddleRight) {
        if (Game.PaddleX < 10) Game.PaddleRight = true;
        if (Game.PaddleX >= 10) {
            --Game.PaddleX;
            PutImage(Game.PaddleX, PaddleRow, Game.PaddleSprite, CopyPut);
        }
    }

    Delay(5);
}
