// SPDX-License-Identifier: MIT
#include "game/program.h"

#include "game/end_screens.h"
#include "game/flush_keys.h"
#include "game/play/play.h"
#include "game/registration.h"
#include "game/run.h"
#include "game/sound/tunes.h"
#include "game/state.h"
#include "game/title.h"
#include "machine/keys.h"
#include "services/console.h"

namespace {
// Leads from the text introduction into an endless loop of title screen, tune, fanfare and game,
// which ESC at the title or a one-game run leaves through Halt. The passes share the global
// record: ball, paddle column, tune and lives are reset here before each title. Level and
// PaddleRight are left alone, so the level AfterGame settles on and the paddle's last direction
// carry over.
void ResetForTitle() {
    Game.AttemptOver = false;
    Game.BallX = StartBallX;
    Game.BallY = StartBallY;
    Game.BallUp = true;
    Game.BallLeft = true;
    Game.PaddleX = StartPaddleX;
    Game.TuneIndex = 0;
    Game.TuneTicks = 0;
    Game.Lives = 3;
}
}  // namespace

void RunProgram() {
    CheckBreak(false);
    RunGame();
}

void RunGame() {
    ShowIntro();
    WaitFirstKey();
    RegisterGraphics();
    // Set once, outside the loop: after a game lost on level 4 and answered with Y, the next pass
    // starts at 4 with three lives.
    Game.Level = static_cast<std::int16_t>(FirstLevel());
    for (;;) {
        ResetForTitle();
        DrawTitleScreen();
        FlushKeys();
        do {
            PlayTuneStep();
            // At 32 ms a tick, a tune entry of length 10 holds for 11 ticks, about 352 ms.
            Delay(32);
        } while (!KeyPressed());
        // Takes one code only: an arrow key sends 0 and then its scan code, which stays queued and
        // reaches the first paddle step.
        if (ReadKey() == EscCode) {
            NoSound();
            ShowClosingNotice();
        }
        PlayFanfare();
        PlayGame();
        if (OneGameOnly()) Halt(0);
        AfterGame();
    }
}

void ShowIntro() {
    TextColor(15);
    WriteLn();
    WriteLn("ZubZab version 1.0");
    WriteLn("A ball, a paddle and ten walled levels.");
    TextColor(10);
    WriteLn("Steer the ball up through the gaps in the top wall.");
    WriteLn();
    TextColor(15);
    WriteLn("Every wall is only pixels: the ball sees nothing else.");
    TextColor(11);
    WriteLn();
    Write("Press a key to begin the game! . . . ");
}

void WaitFirstKey() {
    FlushKeys();
    if (ReadKey() == EscCode) ShowClosingNotice();
}

void ShowClosingNotice() {
    TextMode(C80);
    TextColor(7);
    WriteLn("ZubZab version 1.0");
    WriteLn("A game for the CGA screen and the PC speaker.");
    WriteLn();
    WriteLn("To play again:");
    WriteLn("  Start ZubZab and press a key at the first prompt.");
    WriteLn("  On the title screen any key starts a game; ESC leaves.");
    WriteLn("  Left and Right, or K and M, turn the paddle; ESC gives up.");
    WriteLn("  Steer the ball up through a gap to clear a level.");
    WriteLn("  Lost on levels 2 to 10? Answer Y to go on at that level.");
    WriteLn("  Clear all ten levels to win.");
    WriteLn();
    WriteLn("Thank you, and have a nice day.");
    WriteLn();
    TextColor(15);
    WriteLn("     Ten levels,");
    WriteLn("     one paddle,");
    WriteLn("     one ball,");
    WriteLn("     and nothing but pixels.");
    TextColor(7);
    Halt(0);
}
