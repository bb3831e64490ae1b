#pragma once
// The program as a whole: from the introduction to the closing notice.

#include <cstdint>
#include <span>

// The program entry: break checking off, then RunGame. It ends only by Halt
// (platform/console.h). `firstLevel` is where the first game starts: 1 for
// the game as it always was; a runner may warp ahead to a later level.
void RunProgram(int firstLevel = 1);

void RunGame();
void ShowIntro();
void WaitFirstKey();
void RegisterGraphics();
[[noreturn]] void ShowClosingNotice();

// The driver and fonts that RegisterGraphics registers: the ones built into
// the program. A test puts damaged data here to walk the failure path.
struct GraphicsAssets {
    std::span<const std::uint8_t> Driver;
    std::span<const std::uint8_t> Sans;
    std::span<const std::uint8_t> Litt;
};
GraphicsAssets& ProgramAssets();
