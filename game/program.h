#pragma once
// The program as a whole: from the introduction to the closing notice.

// The program entry: break checking off, then RunGame. It ends only by Halt
// (services/console.h). It runs inside a ProgramRun (game/run.h), whose
// settings say where the first game starts.
void RunProgram();

void RunGame();
void ShowIntro();
void WaitFirstKey();
void RegisterGraphics();
// The end when the graphics cannot be had: a built-in asset is damaged, or
// the mode cannot be entered.
[[noreturn]] void RegistrationFailed();
[[noreturn]] void ShowClosingNotice();
