// SPDX-License-Identifier: MIT
#include "game/end_screens.h"

#include "game/centre_x.h"
#include "game/flush_keys.h"
#include "game/run.h"
#include "game/sound/tunes.h"
#include "game/state.h"
#include "services/console.h"
#include "services/graphics.h"

void AfterGame() {
    const int won = LastLevel() + 1;
    if (Game.Level == won) ShowWinScreen();
    if (Game.Level > 1 && Game.Level < won) {
        AskContinue();
    } else {
        Game.Level = 1;
    }
}

void ShowWinScreen() {
    // The fanfare sounds over an empty screen; the picture follows it.
    ClearViewPort();
    PlayFanfare();
    SetLineStyle(DottedLn, 0, ThickWidth);
    SetFillStyle(BkSlashFill, 2);
    SetColor(1);
    Bar(5, 5, 315, 195);
    Rectangle(5, 5, 315, 195);
    SetFillStyle(EmptyFill, 0);
    Bar(100, 50, 220, 150);
    Rectangle(100, 50, 220, 150);
    OutTextXY(CentreX("You win!"), 95, "You win!");
    // The keyboard is not read here: keys wait for the next title screen.
    Delay(4000);
    PlayFanfare();
}

void AskContinue() {
    ClearViewPort();
    FlushKeys();
    SetColor(1);
    OutTextXY(CentreX("Continue? [Y/N]"), 100, "Continue? [Y/N]");
    std::uint8_t key = 0;
    do {
        // Only a key pressed after the wait has begun again counts.
        FlushKeys();
        while (!KeyPressed()) {
        }
        key = ReadKey();
    } while (key != 'N' && key != 'Y' && key != 'n' && key != 'y');
    if (key == 'N' || key == 'n') Game.Level = 1;
}
