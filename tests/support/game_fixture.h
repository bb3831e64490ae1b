// SPDX-License-Identifier: MIT
#pragma once
// A fresh run of the program for every test, on the headless host: whole
// program runs with a key script, or single procedures on a screen the test
// prepares.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/program.h"
#include "game/registration.h"
#include "game/run.h"
#include "game/state.h"
#include "game/title.h"
#include "hosts/common/frame_text.h"
#include "hosts/common/key_names.h"
#include "hosts/common/key_script.h"
#include "hosts/headless/headless_run.h"
#include "machine/frame.h"
#include "machine/machine.h"
#include "services/graphics.h"
#include "services/service_scope.h"

class GameTest : public ::testing::Test {
protected:
    GameTest() { StartRun(); }

    // A new run in place of the one before: a machine as at power-on,
    // nothing registered, the game's record as at program start, a host
    // with no keys and no one listening to the ball, keeping its sound.
    void StartRun(RunSettings settings = {}) {
        run.reset();
        run.emplace(HeadlessSettings{.KeepToneLog = true, .Program = std::move(settings)});
    }

    // Registers the driver and fonts and draws the title screen, which
    // captures the sprites and leaves the drawing state play relies on.
    void StartAsAfterTitle() {
        RegisterGraphics();
        DrawTitleScreen();
    }

    void Schedule(std::string_view script) {
        std::vector<ScheduledKey> keys;
        const auto error = ParseKeyItems(script, keys);
        ASSERT_FALSE(error.has_value()) << *error;
        run->ScheduleKeys(keys);
    }

    // The whole program with `script`, until it ends or the clock reaches `untilMs`.
    RunOutcome RunProgramWith(std::string_view script, std::uint64_t untilMs = 600000) {
        Schedule(script);
        run->StopAt(untilMs);
        return run->Run();
    }

    static std::vector<std::string> TextLines() { return TextFrameLines(TextFrameOf(TheMachine())); }

    std::optional<HeadlessRun> run;
};
