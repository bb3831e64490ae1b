// SPDX-License-Identifier: MIT
// The ball step: its two ends, its four probes, the click, and what its
// copy-mode drawing does to what it passes.

#include "game/play/attempt.h"
#include "game/play/levels.h"
#include "game/play/paddle.h"
#include "game/play/play.h"
#include "support/game_fixture.h"

namespace {

// Starts each test as after the title with a cleared view port, so the probes find only what the
// test itself draws.
class BallStep : public GameTest {
protected:
    void SetUp() override {
        StartAsAfterTitle();
        ClearViewPort();
    }
    // Sets the top left corner of the 4x4 image and the direction, but draws nothing; false for
    // both flags means down and right.
    void PlaceBall(int x, int y, bool up, bool left) {
        Game.BallX = static_cast<std::int16_t>(x);
        Game.BallY = static_cast<std::int16_t>(y);
        Game.BallUp = up;
        Game.BallLeft = left;
    }
};

}  // namespace

struct EndCase {
    int StartY;
    bool Up;
    bool Over;
    int LevelAfter;
    // MoveBall leaves the count alone on a loss, but raises 3 to 4 when the level is cleared.
    int LivesAfter;
};

class BallEnds : public BallStep, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BallEnds, AreTestedBeforeAnyProbe) {
    const EndCase& c = GetParam();
    Game.Level = 1;
    Game.Lives = 3;
    PlaceBall(100, c.StartY, c.Up, false);
    // A solid pixel under the ball: a step that probes would click.
    PutPixel(102, c.StartY + 4, 2);
    MoveBall();
    EXPECT_EQ(Game.AttemptOver, c.Over);
    EXPECT_EQ(Game.Level, c.LevelAfter);
    EXPECT_EQ(Game.Lives, c.LivesAfter);
    if (c.Over) {
        EXPECT_EQ(Game.BallY, c.StartY) << "the ball does not move";
        EXPECT_TRUE(run->ToneLog().empty()) << "nothing is probed or sounded";
        EXPECT_EQ(run->Now(), 2u);
    } else {
        // BallUp is read after the step, because the pixel can turn the ball: from 181 the below
        // probe hits row 185 and sends it up to 180. From 5 it is already rising, so it goes on to
        // 4.
        EXPECT_EQ(Game.BallY, c.StartY + (Game.BallUp ? -1 : 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BallEnds,
                         ::testing::Values(EndCase{181, false, false, 1, 3},  // plays: the probe reads row 185
                                           EndCase{182, false, true, 1, 3},   // lost
                                           EndCase{5, true, false, 1, 3},     // plays
                                           EndCase{4, true, true, 2, 4}));    // cleared: three lives after the decrement

TEST_F(BallStep, LostBallStaysDrawnWhereItFell) {
    PlaceBall(100, 181, false, false);
    // The first step, from 181, draws the ball at (101, 182). The second finds 182 and ends the
    // attempt without moving or erasing it, so its inner pixels stay lit.
    MoveBall();
    MoveBall();
    EXPECT_TRUE(Game.AttemptOver);
    EXPECT_EQ(GetPixel(102, 183), 1);
    EXPECT_EQ(GetPixel(103, 184), 1);
}

struct ProbeCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    bool Up, Left;           // before the step
    const char* Solid;       // probes that find a solid pixel: a(bove) b(elow) l(eft) r(ight)
    bool UpAfter, LeftAfter;
};

class Probes : public BallStep, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(Probes, SetTheDirectionAndClick) {
    const ProbeCase& c = GetParam();
    PlaceBall(100, 100, c.Up, c.Left);
    const std::string solid = c.Solid;
    int colour = 1;
    // Each probe lies one pixel outside the 4x4 image at (100, 100), so the ball's own pixels
    // cannot set it off. The below probe, for example, is 2 to the right and 4 down.
    for (char probe : solid) {
        switch (probe) {
            case 'a': PutPixel(101, 99, colour); break;
            case 'b': PutPixel(102, 104, colour); break;
            case 'l': PutPixel(99, 102, colour); break;
            case 'r': PutPixel(104, 101, colour); break;
        }
        colour = colour % 3 + 1;  // any colour but 0 is solid
    }
    MoveBall();
    EXPECT_EQ(Game.BallUp, c.UpAfter);
    EXPECT_EQ(Game.BallLeft, c.LeftAfter);
    EXPECT_EQ(Game.BallX, c.LeftAfter ? 99 : 101) << "always one pixel on each axis";
    EXPECT_EQ(Game.BallY, c.UpAfter ? 99 : 101);
    EXPECT_EQ(GetPixel(Game.BallX + 1, Game.BallY + 1), 1) << "drawn at its new place";

    const auto& log = run->ToneLog();
    if (solid.empty()) {
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(run->Now(), 2u);
    } else {
        // 500 Hz for 3 ms, then 600 Hz, left sounding.
        ASSERT_EQ(log.size(), 2u);
        // However many probes hit, a step clicks once: 2 ms pass first, then 3 ms of 500 Hz and 3
        // ms of 600 Hz, ending at 8.
        EXPECT_EQ(log[0].TimeMs, 2u);
        EXPECT_EQ(log[0].Tone.Hz, 500u);
        EXPECT_EQ(log[1].TimeMs, 5u);
        EXPECT_EQ(log[1].Tone.Hz, 600u);
        EXPECT_EQ(run->Now(), 8u);
        EXPECT_EQ(TheMachine().Speaker.Hz, 600u);
    }
}

// When opposite probes both hit, below wins over above and right over left, so all four together
// turn down and right into up and left.
INSTANTIATE_TEST_SUITE_P(
    Cases, Probes,
    ::testing::Values(ProbeCase{"NothingSolid", true, true, "", true, true},
                      ProbeCase{"AboveTurnsDown", true, true, "a", false, true},
                      ProbeCase{"BelowWhileRisingOnlyClicks", true, true, "b", true, true},
                      ProbeCase{"BelowTurnsUp", false, true, "b", true, true},
                      ProbeCase{"LeftTurnsRight", true, true, "l", true, false},
                      ProbeCase{"RightWhileGoingLeftOnlyClicks", true, true, "r", true, true},
                      ProbeCase{"RightTurnsLeft", true, false, "r", true, true},
                      ProbeCase{"AboveAndBelowSendUpFromAbove", true, true, "ab", true, true},
                      ProbeCase{"AboveAndBelowSendUpFromBelow", false, true, "ab", true, true},
                      ProbeCase{"LeftAndRightSendLeft", true, false, "lr", true, true},
                      ProbeCase{"AllFourSendUpAndLeft", false, false, "ablr", true, true}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(BallStep, ClickLastsUntilTheNextPaddleStep) {
    Game.PaddleX = 150;
    PlaceBall(100, 100, true, true);
    PutPixel(101, 99, 3);
    MoveBall();
    MovePaddle();
    const auto& log = run->ToneLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].Tone.Hz, 600u);
    EXPECT_EQ(log[1].TimeMs, 5u);
    // The paddle step silences the speaker at 8 ms, just where the ball step ended, before any
    // time of its own passes.
    EXPECT_EQ(log[2].Tone, SpeakerState{});
    EXPECT_EQ(log[2].TimeMs, 8u);
}

TEST_F(BallStep, PaddleTurnsTheBallOnlyWhileItsBelowProbeIsOnThePaddleRows) {
    Game.PaddleX = 150;
    for (int y = 165; y <= 181; ++y) {
        int bounces = 0;
        for (int x = 135; x <= 175; ++x) {
            // MoveBall leaves its image on the screen, so each column needs a cleared picture and
            // a whole paddle.
            ClearViewPort();
            PutImage(Game.PaddleX, PaddleRow, Game.PaddleSprite, CopyPut);
            PlaceBall(x, y, false, false);
            MoveBall();
            if (Game.BallUp) ++bounces;
        }
        // The below probe reads row BallY + 4, so 171 to 177 puts it on rows 175 to 181. Inside
        // that range one bounce is enough, since the sweep also passes beside the paddle.
        const bool onPaddleRows = y >= 171 && y <= 177;
        EXPECT_EQ(bounces > 0, onPaddleRows) << "BallY " << y << ": " << bounces << " bounces";
    }
}

TEST_F(BallStep, WearsATrackThroughTheCheckerboardThatTheNextSetUpRestores) {
    Game.Level = 3;
    SetUpAttempt();
    DrawLevel();
    const auto fresh = TheMachine().Pixels;

    // Inside the disc the ball meets colour 3 above and below and colour 0
    // beside it; every image it draws replaces the 4x4 pixels under it.
    PlaceBall(170, 70, true, true);
    int worn = 0;
    for (int step = 0; step < 12; ++step) {
        MoveBall();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const int colour = GetPixel(Game.BallX + x, Game.BallY + y);
                // All sixteen pixels must match, those of colour 0 included: copy mode replaces
                // what was there, where XOR would mix the two.
                ASSERT_EQ(colour, Game.BallSprite.Pixels[static_cast<std::size_t>(y * 4 + x)]);
            }
    }
    for (int y = 50; y <= 80; ++y)
        for (int x = 150; x <= 180; ++x) {
            const std::uint8_t before = fresh[static_cast<std::size_t>(y * ScreenWidth + x)];
            if (before == 3 && GetPixel(x, y) == 0) ++worn;
        }
    EXPECT_GT(worn, 12) << "a black track behind the ball";

    SetUpAttempt();
    DrawLevel();
    // The same two calls as at the start must give the same picture, with no trace of track or
    // ball.
    EXPECT_EQ(TheMachine().Pixels, fresh);
}
