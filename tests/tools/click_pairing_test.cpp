// SPDX-License-Identifier: MIT
// Bounces seen in the window paired with the clicks heard in the sink, as
// the game makes them: one click or a run of clicks a step apart for each
// bounce, a wall's click now and then close before the paddle's, the ball
// grazing the paddle for steps before it turns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/measure-game/click_pairing.h"

namespace {

struct Case {
    std::string Name;
    std::vector<double> Bounces;
    std::vector<double> Clicks;
    std::vector<double> Latencies;
    std::size_t Unheard = 0;
    std::size_t Ambiguous = 0;
};

class PairClicksTest : public testing::TestWithParam<Case> {};

TEST_P(PairClicksTest, PairsEachBounceWithItsOwnClick) {
    const Case& c = GetParam();
    const ClickPairing pairing = PairClicks(c.Bounces, c.Clicks);
    ASSERT_EQ(pairing.LatenciesMs.size(), c.Latencies.size());
    for (std::size_t i = 0; i < c.Latencies.size(); ++i) EXPECT_DOUBLE_EQ(pairing.LatenciesMs[i], c.Latencies[i]) << i;
    EXPECT_EQ(pairing.Unheard, c.Unheard);
    EXPECT_EQ(pairing.Ambiguous, c.Ambiguous);
}

INSTANTIATE_TEST_SUITE_P(
    Bounces, PairClicksTest,
    testing::Values(
        Case{"OneClickEach", {1000, 3000}, {1030, 3012}, {30, 12}},
        // The ball touches the paddle again in the steps after: the run's
        // first click is the bounce's, wherever the picture falls in it.
        Case{"ARunOfClicksAfterTheBounce", {1000, 3000}, {1002, 1020, 1038, 1056, 2990, 3008}, {2, -10}},
        // The click before the picture: a late picture.
        Case{"AClickJustBeforeThePicture", {1000}, {975}, {-25}},
        // A run that began long before the picture: the ball grazed the
        // paddle for steps, and which click turned it is not known.
        Case{"GrazingForStepsBefore", {1000, 2000}, {916, 934, 952, 970, 988, 2020}, {20}, 0, 1},
        // A wall's click, then the paddle's: either could be the bounce's.
        Case{"AWallJustBefore", {1000, 2000}, {985, 1045, 2020}, {20}, 0, 1},
        // The last bounce's run long gone, the next bounce far off.
        Case{"AnEarlierEventIsNotThisOne", {1000}, {900, 1038}, {38}},
        Case{"NoClick", {1000, 2000}, {1500, 2030}, {30}, 1},
        Case{"NoClicksAtAll", {1000}, {}, {}, 1}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.Name; });

// The ball seen falling, then rising: was the falling picture the one of
// the row it turned on?
TEST(ShowsTurningStepTest, TellsWhetherTheLowestRowWasShown) {
    struct Seen {
        const char* What;
        int FallX, FallY, RiseX, RiseY;
        bool Turning;
    };
    for (const Seen& s : {
             Seen{"the very next step, up one row", 100, 172, 101, 171, true},
             Seen{"two steps, both up", 100, 172, 98, 170, true},
             Seen{"one step down that no picture showed, one up", 100, 172, 102, 172, false},
             Seen{"two down unseen, one up", 100, 171, 103, 172, false},
             Seen{"leftwards, one step up", 100, 172, 99, 171, true},
             Seen{"the same column: not one step on", 100, 172, 100, 171, false},
         }) {
        EXPECT_EQ(ShowsTurningStep(s.FallX, s.FallY, s.RiseX, s.RiseY), s.Turning) << s.What;
    }
}

}  // namespace
