// SPDX-License-Identifier: MIT
// A pack of 99 levels (the ten, over and over) parsed, and drawn attempt
// by attempt as the game draws it; and the floor: the same drawing called
// straight from C++, as the levels were written before they were data.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/graphics_run.h"
#include "game/centre_x.h"
#include "game/play/attempt.h"
#include "game/play/levels.h"
#include "game/state.h"
#include "services/assets/level_pack.h"

namespace {

// This is both the size the parsed pack must have and the number of levels the floor draws. Pack99
// gets there by its own loop count, so a change here needs one there too.
constexpr int PackLevels = 99;

// The ten levels' text with its levels repeated to 99.
std::string Pack99() {
    const std::string ten(BuiltInLevelPackText());
    // The + 1 steps over the newline, so the head keeps its last line end and the levels start
    // right at a level line.
    const std::size_t first = ten.find("\nlevel\n") + 1;
    const std::string head = ten.substr(0, first);
    // No newline stands before the first level line here, so the rfind below finds the tenth one,
    // and cutting there leaves nine levels.
    const std::string levels = ten.substr(first);
    std::string text = head;
    for (int i = 0; i < 9; ++i) text += levels + "\n";
    // 90 so far; nine more, the first nine of the ten.
    text += levels.substr(0, levels.rfind("\nlevel\n") + 1);
    return text;
}

// The screen as an attempt finds it after the title: the small font and
// the title's checkerboard.
void LikeAfterTheTitle() {
    // Set once, outside the timed loops. Level 5 writes text without choosing a font, so a level
    // that changes the font has to put this one back.
    SetTextStyle(SmallFont, HorizDir, 4);
    SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 3);
}

void BM_ParsePack99(benchmark::State& state) {
    const std::string text = Pack99();
    for (auto _ : state) {
        ParsedLevelPack parsed = ParseLevelPack(text);
        // A short or failed parse would give a flattering time, so it is reported as an error.
        if (!parsed.Pack || parsed.Pack->Levels.size() != PackLevels) state.SkipWithError("the pack did not parse");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsePack99)->Unit(benchmark::kMicrosecond);

void BM_DrawPack99(benchmark::State& state) {
    const LevelPack pack = *ParseLevelPack(Pack99()).Pack;
    // The run must exist before anything is set or drawn, because the graphics services act on its
    // machine.
    GraphicsRun run;
    LikeAfterTheTitle();
    for (auto _ : state) {
        for (const Level& level : pack.Levels) {
            SetUpAttempt();
            DrawPackLevel(level);
        }
        // Makes the compiler treat the drawn memory as read, so the drawing cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawPack99)->Unit(benchmark::kMicrosecond);

void BM_ParseAndDrawPack99(benchmark::State& state) {
    const std::string text = Pack99();
    GraphicsRun run;
    LikeAfterTheTitle();
    for (auto _ : state) {
        // Lives for one iteration, so freeing the levels is timed along with parsing and drawing
        // them.
        const ParsedLevelPack parsed = ParseLevelPack(text);
        for (const Level& level : parsed.Pack->Levels) {
            SetUpAttempt();
            DrawPackLevel(level);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParseAndDrawPack99)->Unit(benchmark::kMicrosecond);

// The floor: the ten levels as C++ calls.
void FloorLevel(int level) {
    switch (level) {
        case 1: CutGoalGap(60); CutGoalGap(260); CutGoalGap(160); break;
        case 2:
            SetColor(2); Line(160, 6, 160, 70); Line(60, 70, 260, 70); Line(3, 160, 60, 160); Line(317, 160, 260, 160);
            CutGoalGap(160);
            break;
        // The fill stops at colour 2, so the circle must be closed in that colour first.
        case 3: CutGoalGap(60); CutGoalGap(260); SetColor(2); Circle(160, 60, 40); FloodFill(160, 61, 2); break;
        case 4:
            CutGoalGap(160); SetColor(1); SetFillStyle(BkSlashFill, 2);
            Line(130, 6, 130, 50); Line(130, 50, 190, 50); Line(190, 50, 190, 6);
            // Colour 0 rubs out part of the right-hand wall, leaving an opening from y 15 to 35.
            SetColor(0); Line(190, 15, 190, 35); SetColor(1);
            Bar(6, 70, 40, 90); Bar(314, 70, 280, 90); Rectangle(6, 70, 40, 90); Rectangle(314, 70, 280, 90);
            SetColor(2); Circle(160, 50, 15); FloodFill(160, 50, 2);
            break;
        case 5:
            CutGoalGap(160); SetFillStyle(SolidFill, 2);
            Bar(1, 30, 320, 60); Bar(1, 90, 80, 100); Bar(320, 90, 240, 100);
            // These background bars run from y 25 to 65, past both edges of the slab at 30 to 60,
            // and so cut right through it.
            SetFillStyle(SolidFill, 0); Bar(20, 25, 45, 65); Bar(170, 25, 247, 65);
            SetColor(0); OutTextXY(50, 40, "Death awaits! Beware!");
            break;
        case 6:
            SetTextStyle(DefaultFont, HorizDir, 10); OutTextXY(CentreX("ZUB"), 30, "ZUB");
            for (int gap : {160, 150, 170, 140, 180, 100, 220}) CutGoalGap(static_cast<std::int16_t>(gap));
            SetTextStyle(SmallFont, HorizDir, 4);
            break;
        case 7:
            SetTextStyle(DefaultFont, HorizDir, 10); OutTextXY(CentreX("ZAB"), 30, "ZAB");
            CutGoalGap(30); CutGoalGap(290); SetTextStyle(SmallFont, HorizDir, 4);
            break;
        case 8:
            SetFillStyle(CloseDotFill, 2); SetColor(1); SetLineStyle(SolidLn, 0, NormWidth);
            for (int i = 4; i <= 12; i += 2) { Bar(60, 10 * i, 260, 10 * i + 4); Rectangle(60, 10 * i, 260, 10 * i + 4); }
            CutGoalGap(160); SetFillStyle(EmptyFill, 0); SetColor(1);
            // Clears a shaft through all five bars, then redraws its sides down to 124, where the
            // last bar ends (10 * 12 + 4).
            Bar(150, 10, 170, 130); Line(150, 40, 150, 124); Line(170, 40, 170, 124);
            break;
        case 9:
            Game.ObstacleCount = 1;
            Game.Obstacles[0] = {.X = 62, .Y = 70, .MinX = 61, .MaxX = 237, .MovingLeft = false};
            SetColor(1); Line(6, 72, 60, 72); Line(260, 72, 314, 72); CutGoalGap(160); SetColor(1); Line(30, 100, 290, 100);
            break;
        default:
            Game.ObstacleCount = 2;
            Game.Obstacles[0] = {.X = 63, .Y = 70, .MinX = 62, .MaxX = 236, .MovingLeft = false};
            // The two start one pixel inside opposite ends of the same range, 63 and 235 within 62
            // to 236, and head towards each other.
            Game.Obstacles[1] = {.X = 235, .Y = 100, .MinX = 62, .MaxX = 236, .MovingLeft = true};
            CutGoalGap(30); CutGoalGap(290); SetColor(1); SetLineStyle(SolidLn, 0, ThickWidth); SetFillStyle(BkSlashFill, 2);
            Bar(20, 60, 60, 110); Rectangle(20, 60, 60, 110); Bar(260, 60, 300, 110); Rectangle(260, 60, 300, 110);
            Bar(100, 81, 220, 91); Rectangle(100, 81, 220, 91);
            break;
    }
}

void BM_DrawFloor99(benchmark::State& state) {
    GraphicsRun run;
    LikeAfterTheTitle();
    for (auto _ : state) {
        for (int level = 0; level < PackLevels; ++level) {
            SetUpAttempt();
            // Maps 0 to 98 onto 1 to 10 in turn: 9 gives level 10 and 98 gives level 9, the same
            // sequence as in Pack99.
            FloorLevel(level % 10 + 1);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawFloor99)->Unit(benchmark::kMicrosecond);

}  // namespace
