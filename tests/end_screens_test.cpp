// SPDX-License-Identifier: MIT
// What follows a game: nothing, the continue prompt, or the win screen.

#include "game/end_screens.h"
#include "services/console.h"
#include "support/fill_patterns.h"
#include "support/game_fixture.h"

namespace {

class EndOfGame : public GameTest {
protected:
    void SetUp() override {
        CheckBreak(false);  // as the program does first
        StartAsAfterTitle();
    }

    // Both corners belong to the area, so 0, 0, 319, 199 covers all 64000 pixels.
    static int CountColour(int colour, int x1, int y1, int x2, int y2) {
        int count = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) count += GetPixel(x, y) == colour;
        return count;
    }
};

}  // namespace

struct PromptCase {
    const char* Name;
    // Keys as "time:key" pairs in milliseconds, separated by commas.
    const char* Script;
    // Every case starts on level 5, so 5 here means the level was kept and 1 that the game starts
    // over.
    int LevelAfter;
    // The time of the first key that counts as an answer. The run must end at that very moment,
    // neither at a refused key before it nor later.
    std::uint64_t AnsweredAt;
};

class ContinuePrompt : public EndOfGame, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(ContinuePrompt, AcceptsOnlyYAndN) {
    Game.Level = 5;
    Schedule(GetParam().Script);
    const RunOutcome outcome = run->Run([] { AskContinue(); });
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded) << "the prompt was answered";
    EXPECT_EQ(outcome.TimeMs, GetParam().AnsweredAt);
    EXPECT_EQ(Game.Level, GetParam().LevelAfter);
}

// Refused keys come 100 ms apart here, so each is read and turned down before the next arrives.
// Keys that arrive together are the next test's subject. Ctrl-Break can be refused like any other
// key only because SetUp switched break checking off.
INSTANTIATE_TEST_SUITE_P(
    Answers, ContinuePrompt,
    ::testing::Values(PromptCase{"UpperY", "100:Y", 5, 100}, PromptCase{"LowerY", "100:y", 5, 100},
                      PromptCase{"UpperN", "100:N", 1, 100}, PromptCase{"LowerN", "100:n", 1, 100},
                      PromptCase{"EscArrowsAndOthersIgnored", "100:esc,200:left,300:right,400:x,500:enter,600:y", 5, 600},
                      PromptCase{"CtrlBreakIgnored", "100:ctrl-break,200:n", 1, 200}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(EndOfGame, KeysBehindARefusedOneAreDroppedWithIt) {
    Game.Level = 7;
    // The y waits behind the x, so the flush before the next wait drops it.
    Schedule("100:x,100:y");
    const RunOutcome outcome = run->Run([] { AskContinue(); });
    // Had the y been read, the prompt would have returned and the run would have ended with the
    // program instead.
    EXPECT_EQ(outcome.End, RunEnd::OutOfKeys) << "still waiting for an answer";
    EXPECT_EQ(Game.Level, 7);
}

TEST_F(EndOfGame, PromptStandsAloneOnAClearedScreen) {
    Game.Level = 3;
    Schedule("100:y");
    run->Run([] { AskContinue(); });
    EXPECT_GT(CountColour(1, 0, 100, 319, 114), 20) << "the prompt at row 100";
    // Colour 1 inside the prompt's rows plus colour 0 everywhere must add up to the whole screen.
    // A pixel of colour 2 or 3, or one of colour 1 outside rows 100 to 114, makes the sum too
    // small.
    EXPECT_EQ(CountColour(1, 0, 100, 319, 114) + CountColour(0, 0, 0, 319, 199), ScreenWidth * ScreenHeight);
}

TEST_F(EndOfGame, AfterGameOnLevelOneShowsNothingAndStaysOnLevelOne) {
    Game.Level = 1;
    Bar(0, 0, 319, 199);
    const auto screen = TheMachine().Pixels;
    const RunOutcome outcome = run->Run([] { AfterGame(); });
    EXPECT_EQ(outcome.TimeMs, 0u);
    EXPECT_EQ(Game.Level, 1);
    EXPECT_EQ(TheMachine().Pixels, screen);
}

TEST_F(EndOfGame, WinScreenComesAfterTheFanfareOverBlackAndStandsFourSeconds) {
    Game.Level = 11;
    Bar(0, 0, 319, 199);  // the last playfield
    bool blackDuringFanfare = false;
    // Halfway through the first fanfare, which lasts 900 ms. The picture then stands from 900 to
    // 4900 ms, so the look at 3000 falls well inside it.
    run->AtTime(450, [&](const Frame& frame) {
        const auto& pixels = frame.Graphics().Pixels;
        blackDuringFanfare = std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t colour) { return colour == 0; });
    });
    bool pictureShown = false;
    run->AtTime(3000, [&](const Frame&) {
        // The hatching over the whole screen inside the frame, in colour 2.
        bool hatched = true;
        for (int y = 20; y <= 40; ++y)
            for (int x = 20; x <= 300; ++x) hatched &= GetPixel(x, y) == BkSlashColour(2, x, y);
        // Thick dotted frames in colour 1: two pixels on, two off.
        const bool frames = GetPixel(5, 5) == 1 && GetPixel(6, 5) == 1 && GetPixel(9, 4) == 1 &&
                            GetPixel(5, 195) == 1 && GetPixel(100, 50) == 1 && GetPixel(220, 150) == 1;
        // The black box with "You win!" in colour 1 and nothing else.
        const int text = CountColour(1, 110, 95, 210, 112);
        // The box is 101 by 81 pixels. Text is counted in rows 95 to 112 only, so colour 1
        // anywhere else in the box breaks the sum.
        const bool box = CountColour(0, 110, 60, 210, 140) + text == 101 * 81;
        pictureShown = hatched && frames && box && text > 20;
    });
    // Pressed while the picture stands. It must neither shorten the four seconds nor be gone from
    // the buffer afterwards.
    Schedule("2000:x");
    bool keyStillWaiting = false;
    run->Run([&] {
        AfterGame();
        keyStillWaiting = KeyPressed();
    });
    EXPECT_TRUE(blackDuringFanfare);
    EXPECT_TRUE(pictureShown);
    EXPECT_TRUE(keyStillWaiting) << "the keyboard is not read on the win screen";
    EXPECT_EQ(Game.Level, 1);
    const auto& log = run->ToneLog();
    // Six notes and one silence make seven tone changes for each fanfare, so entry 7 is the first
    // note of the second one.
    ASSERT_EQ(log.size(), 14u) << "two fanfares of six notes, each ending silent";
    EXPECT_EQ(log[7].TimeMs, 900u + 4000u);
    EXPECT_EQ(log[7].Tone.Hz, 523u);
    EXPECT_EQ(run->Now(), 900u + 4000u + 900u);
}
