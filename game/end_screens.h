// SPDX-License-Identifier: MIT
#pragma once

// After a game: the win screen after the pack's last level (level 10 of the
// ten), the continue prompt after a game that ended on any level but the
// first; leaves Level at the next game's level.
void AfterGame();
void ShowWinScreen();
void AskContinue();
