// SPDX-License-Identifier: MIT
// The drawing the play loop leans on: sprites redrawn every step, probe
// pixels read before every ball step, and the flood fill of level 3.
#include <benchmark/benchmark.h>

#include <array>
#include <utility>

#include "bench/graphics_run.h"
#include "services/graphics.h"
#include "services/service_scope.h"

namespace {

void BM_PutImagePaddle(benchmark::State& state) {
    GraphicsRun run;
    SetFillStyle(SolidFill, 1);
    Bar(1, 1, 21, 5);
    Image paddle;
    GetImage(0, 0, 22, 6, paddle);
    int x = 9;
    for (auto _ : state) {
        PutImage(x, 175, paddle, CopyPut);
        x = x == 290 ? 9 : x + 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PutImagePaddle);

void BM_GetPixel(benchmark::State& state) {
    GraphicsRun run;
    SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 3);
    Bar(0, 0, 319, 199);
    // Probe places spread over the screen, cycled so that the loop costs little.
    std::array<std::pair<int, int>, 256> probes{};
    for (std::size_t i = 0; i < probes.size(); ++i)
        probes[i] = {static_cast<int>(i * 37 % ScreenWidth), static_cast<int>(i * 53 % ScreenHeight)};
    std::size_t next = 0;
    for (auto _ : state) {
        const auto [x, y] = probes[next];
        benchmark::DoNotOptimize(GetPixel(x, y));
        next = (next + 1) & 255;
    }
}
BENCHMARK(BM_GetPixel);

// The four probes of one ball step, around a ball that moves on one pixel
// per step as in play: the pattern the game really reads pixels in.
void BM_BallProbes(benchmark::State& state) {
    GraphicsRun run;
    SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 3);
    Bar(0, 0, 319, 199);
    int x = 10, y = 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetPixel(x + 1, y - 1));
        benchmark::DoNotOptimize(GetPixel(x + 2, y + 4));
        benchmark::DoNotOptimize(GetPixel(x - 1, y + 2));
        benchmark::DoNotOptimize(GetPixel(x + 4, y + 1));
        x = x == 300 ? 10 : x + 1;
        y = y == 180 ? 10 : y + 1;
    }
    state.SetItemsProcessed(4 * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BallProbes);

// Level 3's disc: a checkerboard inside a thick circle of radius 40. The
// fill keeps its own record, so filling the same disc again does the same work.
void BM_FloodFillDisc40(benchmark::State& state) {
    GraphicsRun run;
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(2);
    Circle(160, 60, 40);
    SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 3);
    for (auto _ : state) {
        FloodFill(160, 61, 2);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloodFillDisc40)->Unit(benchmark::kMicrosecond);

void BM_ThickCircle40(benchmark::State& state) {
    GraphicsRun run;
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(2);
    for (auto _ : state) {
        Circle(160, 60, 40);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThickCircle40)->Unit(benchmark::kMicrosecond);

void BM_ThickWallRectangle(benchmark::State& state) {
    GraphicsRun run;
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(2);
    for (auto _ : state) {
        Rectangle(1, 1, 319, 220);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThickWallRectangle)->Unit(benchmark::kMicrosecond);

}  // namespace
