// SPDX-License-Identifier: MIT
#pragma once
// The program as a whole: from the introduction to the closing notice.

// The program entry: break checking off, then RunGame. It ends only by Halt
// (services/console.h). It runs inside a ProgramRun (game/run.h), whose
// settings say where the first game starts.
void RunProgram();

void RunGame();
void ShowIntro();
void WaitFirstKey();
[[noreturn]] void ShowClosingNotice();
