// SPDX-License-Identifier: MIT
#include "game/run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/state.h"
#include "services/builtin_assets.h"

namespace {
ProgramRun* current = nullptr;
}  // namespace

GraphicsAssets BuiltInGraphicsAssets() {
    return {BuiltInCgaDriver(), BuiltInBitmapFontData(), BuiltInSansFont(), BuiltInLittFont()};
}

// The union in state.cpp provides only storage, so the record's lifetime has to be started and
// ended explicitly.
ProgramRun::GameRecordLife::GameRecordLife() { std::construct_at(&Game); }
ProgramRun::GameRecordLife::~GameRecordLife() { std::destroy_at(&Game); }

ProgramRun::ProgramRun(Host& host, RunSettings settings)
    : services_(machine_, host), settings_(std::move(settings)) {
    // Out-of-range levels are pulled in: 0 becomes 1 and 14 becomes 10, so no run starts at 11,
    // which marks a cleared game.
    settings_.FirstLevel = std::clamp(settings_.FirstLevel, 1, 10);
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

int FirstLevel() { return ProgramRun::Current().Settings().FirstLevel; }

const GraphicsAssets& ProgramAssets() { return ProgramRun::Current().Settings().Assets; }

void RunBallStepHook() {
    // Calling an empty std::function throws, so a run without a hook must skip the call.
    const auto& hook = ProgramRun::Current().ballStep_;
    if (hook) hook();
}
