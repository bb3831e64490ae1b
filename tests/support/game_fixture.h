#pragma once
// A fresh machine, graphics library and game for every test, run by the
// headless host: whole program runs with a key script, or single
// procedures on a screen the test prepares.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/program.h"
#include "game/state.h"
#include "game/title.h"
#include "platform/assets.h"
#include "platform/graphics.h"
#include "platform/graphics_state.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/key_script.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/video_out.h"
#include "play/step_hook.h"
#include "tools/support/fresh_start.h"

class GameTest : public ::testing::Test {
protected:
    GameTest() { ResetAll(); }
    ~GameTest() override { SetBallStepHook(nullptr); }

    // A machine as at power-on, nothing registered, the game's state as at
    // program start, and a new host with no keys.
    void ResetAll() {
        host.reset();
        StartAfresh();
        host = std::make_unique<HeadlessHost>(TheMachine());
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
        host->ScheduleKeys(keys);
    }

    // The whole program with `script`, until it ends or the clock reaches `untilMs`.
    RunOutcome RunProgramWith(std::string_view script, std::uint64_t untilMs = 600000, int firstLevel = 1) {
        Schedule(script);
        host->StopAt(untilMs);
        return host->Run([firstLevel] { RunProgram(firstLevel); });
    }

    static std::vector<std::string> TextLines() { return TextScreenLines(TheMachine()); }

    std::unique_ptr<HeadlessHost> host;
};
