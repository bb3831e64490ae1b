// SPDX-License-Identifier: MIT
#pragma once

// After a game: the win screen after level 10, the continue prompt after a
// game that ended on levels 2 to 10; leaves Level at the next game's level.
void AfterGame();
void ShowWinScreen();
void AskContinue();
