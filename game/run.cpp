// SPDX-License-Identifier: MIT
#include "game/run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/state.h"
#include "services/builtin_assets.h"

namespace {
// Holds the one pointer through which the free functions reach the run's settings and hook. A
// ProgramRun sets it once its settings are settled and clears it on ending; RunSetAside takes it
// away together with the game record and later puts both back. While it is null, Current aborts.
ProgramRun* current = nullptr;
}  // namespace

GraphicsAssets BuiltInGraphicsAssets() {
    return {BuiltInCgaDriver(), BuiltInBitmapFontData(), BuiltInSansFont(), BuiltInLittFont()};
}

ProgramRun::GameRecordLife::GameRecordLife() { std::construct_at(&Game); }
ProgramRun::GameRecordLife::~GameRecordLife() { std::destroy_at(&Game); }

ProgramRun::ProgramRun(Host& host, RunSettings settings)
    : services_(machine_, host), settings_(std::move(settings)) {
    // A pack without levels (no parse gives one) would be a game without end.
    if (settings_.Levels == nullptr || settings_.Levels->Levels.empty()) settings_.Levels = &BuiltInLevelPack();
    // An empty pack was replaced above, so the upper bound is at least 1, as clamp needs. With ten
    // levels, 0 becomes 1 and 14 becomes 10.
    settings_.FirstLevel = std::clamp(settings_.FirstLevel, 1, static_cast<int>(settings_.Levels->Levels.size()));
    current = this;
}

ProgramRun::~ProgramRun() { current = nullptr; }

ProgramRun& ProgramRun::Current() {
    if (current == nullptr) {
        std::fputs("zubzab: the game was used outside a run of the program\n", stderr);
        std::abort();
    }
    return *current;
}

RunSetAside::RunSetAside() : run_(current) {
    if (run_ == nullptr) return;
    game_ = std::make_unique<GameState>(std::move(Game));
    // The moved-from record must end here, because a fresh run constructs its own in the same
    // storage.
    std::destroy_at(&Game);
    current = nullptr;
}

RunSetAside::~RunSetAside() {
    if (run_ == nullptr) return;
    std::construct_at(&Game, std::move(*game_));
    current = run_;
}

int FirstLevel() { return ProgramRun::Current().Settings().FirstLevel; }

bool OneGameOnly() { return ProgramRun::Current().Settings().OneGame; }

const LevelPack& PackInForce() { return *ProgramRun::Current().Settings().Levels; }

int LastLevel() { return static_cast<int>(PackInForce().Levels.size()); }

const GraphicsAssets& ProgramAssets() { return ProgramRun::Current().Settings().Assets; }

void RunBallStepHook() {
    // Calling an empty std::function would throw, so a run without a hook is tested for first.
    const auto& hook = ProgramRun::Current().ballStep_;
    if (hook) hook();
}
