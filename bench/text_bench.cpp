// SPDX-License-Identifier: MIT
// How long the game's texts take to draw: a 40-character line in the small
// font, as the prompts are; the title in the sans-serif font; level 6's
// word in the 8x8 font at size 10.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/graphics_run.h"
#include "services/graphics.h"
#include "services/service_scope.h"

namespace {

void DrawText(benchmark::State& state, int font, int size, const std::string& text) {
    GraphicsRun run;
    SetColor(1);
    SetTextStyle(font, HorizDir, size);
    for (auto _ : state) {
        OutTextXY(8, 100, text);
        benchmark::DoNotOptimize(TheMachine().Pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(text.size()));
}

void BM_LittLine40(benchmark::State& state) {
    const std::string line = "Press any key to begin, Master Zub-Zab!!";  // 40 characters
    DrawText(state, SmallFont, 4, line);
}
BENCHMARK(BM_LittLine40);

void BM_SansTitle(benchmark::State& state) { DrawText(state, SansSerifFont, 4, "Zub-Zab"); }
BENCHMARK(BM_SansTitle);

void BM_BitmapWordSize10(benchmark::State& state) { DrawText(state, DefaultFont, 10, "ZUB"); }
BENCHMARK(BM_BitmapWordSize10);

void BM_ParseStrokeFont(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseStrokeFont(BuiltInSansFont()));
}
BENCHMARK(BM_ParseStrokeFont);

}  // namespace
