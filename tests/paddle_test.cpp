// SPDX-License-Identifier: MIT
// The paddle step: its ends, steering, ESC, and how a play step runs on
// after ESC.

#include <algorithm>

#include "game/play/paddle.h"
#include "game/play/play.h"
#include "support/game_fixture.h"

namespace {

// Drives the paddle from x 150, moving right with three lives, and checks its position, direction,
// drawing and the virtual time used. Keys are queued through Press before the steps that read
// them, and the Steering table runs the same start through many key sequences. The last two tests
// call PlayAttempt instead, to show what else a play step does once ESC has been read.
class PaddleStep : public GameTest {
protected:
    void SetUp() override {
        StartAsAfterTitle();
        ClearViewPort();
        Game.PaddleX = 150;
        Game.PaddleRight = true;
        Game.Lives = 3;
    }
    static void Press(std::initializer_list<const char*> names) {
        // The result is dereferenced as it stands, so a name has to be one that KeyByName knows.
        for (const char* name : names) DeliverKey(TheMachine(), *KeyByName(name));
    }
    static bool PaddleDrawnAt(int x) { return GetPixel(x + 11, PaddleRow) == 2 && GetPixel(x + 1, PaddleRow + 6) == 2; }
};

}  // namespace

TEST_F(PaddleStep, FullSweepFrom150TakesFiveHundredSixtyFiveStepsThereAndBack) {
    std::vector<int> path;
    // 141 steps reach 291, 282 go down to 9, one holds there and 141 return to 150: 565 in all.
    for (int step = 0; step < 565; ++step) {
        MovePaddle();
        path.push_back(Game.PaddleX);
    }
    EXPECT_EQ(path.back(), 150);
    EXPECT_TRUE(Game.PaddleRight);
    EXPECT_EQ(*std::max_element(path.begin(), path.end()), 291);
    EXPECT_EQ(*std::min_element(path.begin(), path.end()), 9);
    EXPECT_EQ(std::count(path.begin(), path.end(), 291), 1) << "291 is shown for one paddle step";
    EXPECT_EQ(std::count(path.begin(), path.end(), 9), 2) << "9 is held for two";
    EXPECT_EQ(path[140], 291);
    EXPECT_EQ(path[141], 290);
    EXPECT_EQ(path[422], 9);
    EXPECT_EQ(path[423], 9);
    EXPECT_EQ(path[424], 10);
    EXPECT_EQ(run->Now(), 565u * 5u);
}

TEST_F(PaddleStep, AtTheRightEndItIsDrawnBackAtOnceAtTheLeftEndNotAtAll) {
    Game.PaddleX = 291;
    MovePaddle();
    EXPECT_EQ(Game.PaddleX, 290);
    EXPECT_FALSE(Game.PaddleRight);
    EXPECT_TRUE(PaddleDrawnAt(290));

    // The paddle drawn at 290 has to go first, since the loop below expects an empty row.
    ClearViewPort();
    // PaddleRight is still false from the turn above, so this step meets the left end while moving
    // left.
    Game.PaddleX = 9;
    MovePaddle();
    EXPECT_EQ(Game.PaddleX, 9);
    EXPECT_TRUE(Game.PaddleRight);
    for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(GetPixel(x, PaddleRow + 6), 0) << "not drawn, column " << x;
}

struct KeyCase {
    const char* Name;
    bool Right;                              // direction before
    std::vector<const char*> Keys;           // waiting before the first paddle step
    int Steps;
    bool RightAfter;
    // Net distance from 150: a step right and a step left give 0.
    int MovedBy;
    bool Over;
    // Virtual time for all the steps together, 5 ms for each one that waits.
    std::uint64_t Ms;
};

class Steering : public PaddleStep, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Steering, ActsOnTheKeyEachPaddleStepReads) {
    const KeyCase& c = GetParam();
    Game.PaddleRight = c.Right;
    for (const char* key : c.Keys) Press({key});
    for (int i = 0; i < c.Steps; ++i) MovePaddle();
    EXPECT_EQ(Game.PaddleRight, c.RightAfter);
    EXPECT_EQ(Game.PaddleX, 150 + c.MovedBy);
    EXPECT_EQ(Game.AttemptOver, c.Over);
    EXPECT_EQ(Game.Lives, c.Over ? 0 : 3);
    EXPECT_EQ(run->Now(), c.Ms);
}

// An arrow arrives as two codes, a zero and then the one that steers. With left queued, the first
// step reads the zero and goes on to 151; the second turns and comes back to 150. ESC ends the
// attempt only when nothing waits behind it; otherwise the step drops it and acts on the next
// code.
INSTANTIATE_TEST_SUITE_P(
    Keys, Steering,
    ::testing::Values(
        KeyCase{"NoKeyKeepsGoing", true, {}, 1, true, 1, false, 5},
        KeyCase{"KTurnsLeft", true, {"K"}, 1, false, -1, false, 5},
        KeyCase{"MTurnsRight", false, {"M"}, 1, true, 1, false, 5},
        KeyCase{"KWhileGoingLeftDoesNothing", false, {"K"}, 1, false, -1, false, 5},
        KeyCase{"LowerCaseKDoesNothing", true, {"k"}, 1, true, 1, false, 5},
        KeyCase{"ArrowTakesTwoPaddleSteps", true, {"left"}, 1, true, 1, false, 5},
        KeyCase{"ArrowTurnsOnItsSecondCode", true, {"left"}, 2, false, 0, false, 10},
        KeyCase{"RightArrowWhileGoingRightDoesNothing", true, {"right"}, 2, true, 2, false, 10},
        KeyCase{"EscAloneEndsTheAttemptWithoutMoveOrWait", true, {"esc"}, 1, true, 0, true, 0},
        KeyCase{"EscWithKBehindIsDroppedAndKSteers", true, {"esc", "K"}, 1, false, -1, false, 5},
        KeyCase{"SecondOfTwoEscsSteersNothing", true, {"esc", "esc"}, 1, true, 1, false, 5},
        KeyCase{"EscBeforeAnArrowReadsItsZeroNow", true, {"esc", "left"}, 1, true, 1, false, 5},
        KeyCase{"EscBeforeAnArrowTurnsOnTheNextStep", true, {"esc", "left"}, 2, false, 0, false, 10},
        KeyCase{"EachStepReadsItsOwnKey", true, {"K", "M"}, 2, true, 0, false, 10}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(PaddleStep, EscEndsTheAttemptButTheRestOfThePlayStepRuns) {
    Game.BallX = 100;
    Game.BallY = 100;
    Game.BallUp = true;
    Game.BallLeft = true;
    Game.AttemptOver = false;
    Press({"esc"});
    PlayAttempt();
    EXPECT_TRUE(Game.AttemptOver);
    EXPECT_EQ(Game.Lives, 0);
    EXPECT_EQ(Game.PaddleX, 151) << "the second paddle step moved";
    EXPECT_EQ(Game.BallX, 99) << "the ball step ran";
    // The first paddle step adds nothing and the second adds 5 ms, which leaves 2 ms for the rest
    // of the play step.
    EXPECT_EQ(run->Now(), 7u) << "no wait in the paddle step that read ESC";
}

TEST_F(PaddleStep, EscAndAnExitThroughTheTopInOneStepClearTheLevel) {
    Game.Level = 4;
    Game.BallX = 100;
    Game.BallY = 4;
    Game.AttemptOver = false;
    Press({"esc"});
    PlayAttempt();
    EXPECT_TRUE(Game.AttemptOver);
    EXPECT_EQ(Game.Level, 5);
    // ESC by itself leaves 0 lives, so 4 shows that clearing the level set Lives after ESC did.
    EXPECT_EQ(Game.Lives, 4) << "the decrement at the end of the attempt leaves three";
}
