// SPDX-License-Identifier: MIT
// What shows a level to the player who writes it: ShowLevelStart draws the
// very screen from which a game warped to that level plays its first ball
// step, and it can be drawn on a run of its own while another run is set
// aside, which then comes back as it was.

#include <gtest/gtest.h>

#include "game/play/play.h"
#include "game/run.h"
#include "game/state.h"
#include "hosts/common/key_script.h"
#include "hosts/headless/headless_run.h"
#include "machine/frame.h"
#include "services/graphics.h"
#include "services/service_scope.h"

namespace {

// The first key at 100 ms, the game at 1000 ms; the fanfare is over at
// 1928 ms and the first ball step ends at 1940 ms, after its 2 ms wait.
constexpr std::uint64_t BeforeFirstBallStepMs = 1939;

GraphicsFrame Played(int level) {
    std::vector<ScheduledKey> keys;
    EXPECT_FALSE(ParseKeyItems("100:x,1000:x", keys));
    HeadlessRun run({.Keys = keys, .UntilMs = BeforeFirstBallStepMs + 1, .Program = {.FirstLevel = level}});
    GraphicsFrame shown;
    run.AtTime(BeforeFirstBallStepMs, [&](const Frame& frame) { shown = frame.Graphics(); });
    run.Run();
    return shown;
}

GraphicsFrame Shown(int level) {
    HeadlessRun run({.Program = {.FirstLevel = level}});
    run.Run([] { ShowLevelStart(); });
    Frame frame;
    CaptureFrame(run.Hardware(), frame);
    return frame.Graphics();
}

}  // namespace

class LevelStart : public ::testing::TestWithParam<int> {};

TEST_P(LevelStart, IsTheScreenTheGamePlaysItsFirstBallStepFrom) {
    const GraphicsFrame played = Played(GetParam());
    ASSERT_NE(std::count(played.Pixels.begin(), played.Pixels.end(), 0), ScreenWidth * ScreenHeight) << "nothing was played";
    EXPECT_TRUE(Shown(GetParam()) == played);
}

// Level 9 and 10 have moving obstacles.
INSTANTIATE_TEST_SUITE_P(TheTen, LevelStart, ::testing::Range(1, 11));

TEST(RunSetAside, LetsAnotherRunDrawAndGivesTheRunBackAsItWas) {
    HeadlessRun first;
    first.Run([&] {
        Game.Level = 7;
        Game.Lives = 2;
        Machine& machine = TheMachine();
        machine.Pixels[123] = 3;
        {
            const RunSetAside aside;
            HeadlessRun second({.Program = {.FirstLevel = 4}});
            second.Run([] { ShowLevelStart(); });
            EXPECT_EQ(Game.Level, 4);
            EXPECT_EQ(&TheMachine(), &second.Hardware());
        }
        EXPECT_EQ(Game.Level, 7);
        EXPECT_EQ(Game.Lives, 2);
        EXPECT_EQ(&TheMachine(), &machine);
        EXPECT_EQ(&ProgramRun::Current().Hardware(), &first.Hardware());
        EXPECT_EQ(machine.Pixels[123], 3);
    });
}
