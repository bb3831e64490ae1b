// SPDX-License-Identifier: MIT
// Whole games on the headless host, won and lost by play: the key scripts
// in tests/fixtures were found by trying (tools/script-search) and stay
// valid because the game is deterministic.

#include <algorithm>
#include <tuple>

#include "support/game_fixture.h"

namespace {

// Plays whole games from key scripts and records the state at each ball step, then judges the game
// mainly by that record. The steps vector is the shared state: a callback on the run fills it
// while Play goes on, and the tests index it afterwards. A test that wants another first level or
// a second run calls StartAt first, since that replaces the run, then schedules its keys, then
// calls Play. Times found in one run can be reused in the next because the same keys give the same
// game.
struct Step {
    std::uint64_t TimeMs;
    int Level, Lives, BallX, BallY, PaddleX;
};

class ScriptedPlay : public GameTest {
protected:
    void SetUp() override { RecordSteps(); }

    // A fresh run whose first game starts at `level`, its steps recorded.
    void StartAt(int level, bool oneGame = false) {
        StartRun({.FirstLevel = level, .OneGame = oneGame});
        steps.clear();
        RecordSteps();
    }

    void RecordSteps() {
        run->OnBallStep([this] { RecordStep(); });
    }

    void RecordStep() { steps.push_back({run->Now(), Game.Level, Game.Lives, Game.BallX, Game.BallY, Game.PaddleX}); }

    static std::vector<ScheduledKey> FixtureKeys(const std::string& name) {
        std::vector<ScheduledKey> keys;
        const auto error = ReadKeyFile(std::string(ZUBZAB_SOURCE_DIR) + "/tests/fixtures/" + name, keys);
        EXPECT_FALSE(error.has_value()) << *error;
        return keys;
    }

    void ScheduleFile(const std::string& name) { run->ScheduleKeys(FixtureKeys(name)); }

    RunOutcome Play(std::uint64_t untilMs) {
        run->StopAt(untilMs);
        return run->Run();
    }

    // The first step at `level` or, with a negative level, at a level other
    // than -level.
    std::size_t FirstStepAt(int level) const {
        // Gives steps.size() when no step matches, so callers compare before they index. For steps
        // at levels 10, 10, 11 an argument of -10 gives index 2.
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (level > 0 ? steps[i].Level == level : steps[i].Level != -level) return i;
        return steps.size();
    }

    std::vector<Step> steps;
};

}  // namespace

TEST_F(ScriptedPlay, ClearingLevel1LeadsToLevel2WithThreeLives) {
    ScheduleFile("clear-level-1.keys");
    Play(20000);
    const std::size_t cleared = FirstStepAt(2);
    ASSERT_LT(cleared + 1, steps.size()) << "level 1 was not cleared";
    // The step that clears the level is recorded with Level already 2 but Lives at 4. The 3 of the
    // new level shows one step later, which is why the guard above is for cleared + 1.
    EXPECT_EQ(steps[cleared].Lives, 4) << "the clearing step";
    EXPECT_LT(steps[cleared - 1].BallY, 5) << "through the top";
    EXPECT_EQ(steps[cleared + 1].Level, 2);
    EXPECT_EQ(steps[cleared + 1].Lives, 3);
    EXPECT_EQ(steps[cleared + 1].BallX, 24) << "the ball starts afresh";
    // Two paddle steps of one pixel go with each ball step, so a distance of exactly 2 means
    // ordinary movement and no jump back to a starting place.
    EXPECT_EQ(std::abs(steps[cleared + 1].PaddleX - steps[cleared].PaddleX), 2) << "the paddle stays where it was";
    EXPECT_EQ(GetPixel(160, 40), 2) << "level 2's divider is on the screen";
}

TEST_F(ScriptedPlay, EscInTheStepThatClearsTheLevelStillClearsIt) {
    // Where the script's clearing step begins, from a run without the ESC.
    ScheduleFile("clear-level-1.keys");
    Play(20000);
    const std::size_t cleared = FirstStepAt(2);
    ASSERT_LT(cleared, steps.size());
    // The step is recorded 12 ms after it begins. With ESC at its start it is recorded after 7,
    // and the 5 ms saved are the wait of the paddle step that read the key.
    const std::uint64_t stepStart = steps[cleared].TimeMs - 12;

    StartAt(1);
    ScheduleFile("clear-level-1.keys");
    Schedule(std::to_string(stepStart) + ":esc");
    Play(20000);
    const std::size_t again = FirstStepAt(2);
    ASSERT_LT(again + 1, steps.size());
    EXPECT_EQ(steps[again].TimeMs, stepStart + 7) << "the paddle step that read ESC did not wait";
    EXPECT_EQ(steps[again + 1].Level, 2);
    EXPECT_EQ(steps[again + 1].Lives, 3) << "play goes on at the next level";
}

TEST_F(ScriptedPlay, LostBallsGiveTwoMoreAttemptsOnTheRedrawnLevelWithThePaddleWhereItWas) {
    std::vector<std::vector<std::uint8_t>> firstScreens;
    run->OnBallStep([this, &firstScreens] {
        // Taken when the ball is at 24, 28, once in each attempt, so three screens are expected.
        // Only rows 0 to 170 are kept and compared.
        if (Game.BallX == 24 && Game.BallY == 28 && Game.Level == 1) {
            const auto& fb = TheMachine().Pixels;
            firstScreens.emplace_back(fb.begin(), fb.begin() + 171 * ScreenWidth);
        }
        RecordStep();
    });
    Schedule("100:x,1000:x");
    Play(30000);
    std::vector<int> lives;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A change of Lives marks the first step of an attempt, so the step before it is the last
        // of the attempt that was lost.
        if (i == 0 || steps[i].Lives != steps[i - 1].Lives) {
            lives.push_back(steps[i].Lives);
            if (i > 0) {
                EXPECT_EQ(std::abs(steps[i].PaddleX - steps[i - 1].PaddleX), 2) << "across the attempt at step " << i;
                EXPECT_GT(steps[i - 1].BallY, 181) << "the attempt before ended with a lost ball";
            }
        }
        EXPECT_EQ(steps[i].Level, 1);
    }
    EXPECT_EQ(lives, (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(firstScreens.size(), 3u);
    EXPECT_EQ(firstScreens[1], firstScreens[0]) << "the level is drawn afresh, the ball back at its start";
    EXPECT_EQ(firstScreens[2], firstScreens[0]);
    EXPECT_EQ(GetPixel(3, 3), 3) << "after the last ball, level 1 goes straight back to the title";
}

TEST_F(ScriptedPlay, PaddlePathOverAFullSweepFromTheTrace) {
    Schedule("100:x,1000:x");
    Play(30000);
    ASSERT_GE(steps.size(), 284u);
    // Two paddle steps per ball step: 150 + 2n on the way out, then back
    // from 290 (291 fell between two trace lines) to 9, held there one
    // paddle step, and out again.
    const std::pair<std::size_t, int> path[] = {{0, 152}, {69, 290}, {70, 290}, {71, 288}, {210, 10},
                                                {211, 9},  {212, 11}, {281, 149}, {282, 151}};
    // Entry 0 already holds two paddle steps, hence 152, and entry 69 holds 140, hence 290. One
    // more pixel reaches 291 and the next comes back, so entry 70 is 290 again. Within entry 211
    // the paddle goes from 10 to 9 and is held there, so entry 212 is 11.
    for (auto [line, paddle] : path) EXPECT_EQ(steps[line].PaddleX, paddle) << "trace line " << line;
    for (std::size_t i = 0; i < 283; ++i) {
        EXPECT_GE(steps[i].PaddleX, 9);
        EXPECT_LE(steps[i].PaddleX, 290);
    }
}

TEST_F(ScriptedPlay, ClearingLevel10ShowsTheWinScreenAndTheNextGameStartsAtLevel1) {
    StartAt(10);
    ScheduleFile("clear-level-10.keys");
    bool won = false;
    run->OnBallStep([&] {
        RecordStep();
        // Level 11 stands for ten levels cleared. The time of the win is known only now, so the
        // later checks are set relative to it from inside the run; won keeps this from being done
        // twice.
        if (Game.Level == 11 && !won) {
            won = true;
            const std::uint64_t at = run->Now();
            run->AtTime(at + 450, [](const Frame& frame) {
                const auto& pixels = frame.Graphics().Pixels;
                EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t colour) { return colour == 0; }))
                    << "the fanfare sounds over a black screen";
            });
            run->AtTime(at + 3000, [](const Frame&) { EXPECT_EQ(GetPixel(5, 5), 1) << "the win picture"; });
            run->AtTime(at + 900 + 4000 + 900 + 100, [](const Frame& frame) {
                EXPECT_EQ(frame.Graphics().Pixel(3, 3), 3) << "the title screen again";
            });
            // The next game, started from that title.
            Schedule(std::to_string(at + 7000) + ":x");
        }
    });
    Play(40000);
    ASSERT_TRUE(won);
    // The first step that is not at level 10 is the winning one, at 11; the new game begins one
    // step later.
    const std::size_t next = FirstStepAt(-10);
    ASSERT_LT(next + 1, steps.size());
    EXPECT_EQ(steps[next].Level, 11);
    EXPECT_EQ(steps[next].Lives, 4);
    EXPECT_EQ(steps[next + 1].Level, 1) << "a new game at level 1";
    EXPECT_EQ(steps[next + 1].Lives, 3);
    EXPECT_EQ(steps[next + 1].PaddleX, 152) << "the paddle back at 150";
}

struct AnswerCase {
    const char* Key;
    int NextLevel;
};

class ContinueAfterAGame : public ScriptedPlay, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ContinueAfterAGame, AtTheLevelOrBackToLevel1) {
    // A game abandoned on level 5, the prompt answered, the next game started.
    StartAt(5);
    Schedule(std::string("100:x,1000:x,3000:esc,5000:") + GetParam().Key + ",6000:x");
    Play(9000);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().Level, 5);
    const Step& next = steps.back();
    // Without this, a second game that never started would leave a step of the first one here, and
    // its level 5 would satisfy the Y cases.
    EXPECT_GT(next.TimeMs, 6000u);
    EXPECT_EQ(next.Level, GetParam().NextLevel);
    EXPECT_EQ(next.Lives, 3);
}

INSTANTIATE_TEST_SUITE_P(Answers, ContinueAfterAGame,
                         ::testing::Values(AnswerCase{"y", 5}, AnswerCase{"Y", 5}, AnswerCase{"n", 1},
                                           AnswerCase{"N", 1}));

// A run of one game, as the page's level editor tries a level: the program
// ends where that game ends, given up or won, and asks for nothing more.
TEST_F(ScriptedPlay, OneGameGivenUpEndsTheProgramWithoutTheContinuePrompt) {
    StartAt(5, true);
    Schedule("100:x,1000:x,3000:esc,5000:y,6000:x");
    const RunOutcome outcome = Play(9000);
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_LT(outcome.TimeMs, 5000u) << "no prompt waits for an answer";
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().Level, 5);
    EXPECT_EQ(steps.back().Level, 5);
}

TEST_F(ScriptedPlay, OneGameWonEndsTheProgramAfterTheLastLevel) {
    StartAt(10, true);
    ScheduleFile("clear-level-10.keys");
    const RunOutcome outcome = Play(40000);
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().Level, 11) << "the program ended with the game won";
}

TEST_F(ScriptedPlay, APauseInPlayHoldsTheGameAndChangesNothingButTheClock) {
    const std::vector<ScheduledKey> keys = FixtureKeys("clear-level-1.keys");
    ScheduleFile("clear-level-1.keys");
    Play(20000);
    const std::vector<Step> unpaused = steps;
    ASSERT_LT(FirstStepAt(2), steps.size()) << "the script no longer clears level 1";

    // Paused in the middle of a paddle step's delay, for 4321 ms; the keys
    // after it come that much later, and the key that ends it is one the
    // game would act on (ESC) if it were given.
    constexpr std::uint64_t PausedAt = 6003, PausedFor = 4321;
    std::vector<ScheduledKey> paused;
    for (ScheduledKey key : keys) {
        // A key at 7000 ms moves to 11321; one at 6003 or earlier stays.
        if (key.TimeMs > PausedAt) key.TimeMs += PausedFor;
        paused.push_back(key);
    }
    const auto at = std::find_if(paused.begin(), paused.end(), [](const ScheduledKey& k) { return k.TimeMs > PausedAt; });
    // The inner insert returns the place of the pause, and the ESC goes right behind it, at 10324
    // ms. Every shifted key is later than that, so the list stays in time order.
    paused.insert(paused.insert(at, ScheduledKey{.TimeMs = PausedAt, .Pause = true}) + 1,
                  ScheduledKey{PausedAt + PausedFor, EscKey});
    StartAt(1);
    run->ScheduleKeys(paused);
    Play(20000 + PausedFor);

    ASSERT_EQ(steps.size(), unpaused.size());
    std::size_t held = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step expected = unpaused[i];
        if (expected.TimeMs > PausedAt) expected.TimeMs += PausedFor;
        // Counts the steps at or before 6003 ms. The two limits below make sure that there is play
        // on both sides of the pause to compare.
        held += expected.TimeMs > PausedAt ? 0 : 1;
        EXPECT_EQ(std::tie(steps[i].TimeMs, steps[i].Level, steps[i].Lives, steps[i].BallX, steps[i].BallY, steps[i].PaddleX),
                  std::tie(expected.TimeMs, expected.Level, expected.Lives, expected.BallX, expected.BallY, expected.PaddleX))
            << "ball step " << i;
    }
    EXPECT_GT(held, 10u) << "the pause came after some play";
    EXPECT_LT(held, steps.size() - 10) << "and before its end";
}
