#pragma once
// The program as a whole: from the introduction to the closing notice.

// The program entry: break checking off, then the game. It ends only by
// Halt (see platform/console.h). `firstLevel` is where the first game starts:
// 1 for the game as it is; a runner may warp ahead to a later level.
void RunProgram(int firstLevel = 1);
