// SPDX-License-Identifier: MIT
// The level search: its model of the paddle against the game's own paddle
// step, the turns it plans, and what it finds on the levels.

#include <algorithm>
#include <random>
#include <set>

#include "game/play/paddle.h"
#include "hosts/headless/level_search.h"
#include "hosts/headless/paddle_plan.h"
#include "services/assets/level_pack.h"
#include "support/game_fixture.h"

namespace {

class PaddleModel : public GameTest {
protected:
    void SetUp() override {
        StartAsAfterTitle();
        ClearViewPort();
    }
};

// Replays a plan's turns with the model.
PaddleState Replayed(PaddleState start, int steps, const std::vector<int>& turns) {
    for (int i = 0; i < steps; ++i)
        start = PaddleStepped(start, std::find(turns.begin(), turns.end(), i) != turns.end());
    return start;
}

// Whole runs of one level, with the search's keys.
struct Played {
    bool Cleared = false;
    std::uint64_t ClearedAtMs = 0;
    int LivesLeft = 0;
};

Played Play(int level, const std::vector<ScheduledKey>& keys, int firstLevel = 0) {
    HeadlessRun run(
        {.Keys = keys, .UntilMs = 10 * 60 * 1000, .Program = {.FirstLevel = firstLevel > 0 ? firstLevel : level}});
    Played played;
    run.OnBallStep([&] {
        if (Game.Level > level) {
            played = {true, run.Now(), Game.Lives};
            run.Stop();
        }
        if (Game.Level == level && Game.AttemptOver && Game.BallY > 181) run.Stop();  // a ball lost
    });
    run.Run();
    return played;
}

}  // namespace

TEST_F(PaddleModel, RunsAsTheGamesPaddleStepWhateverTheTurns) {
    // From both ends and the middle, turned at random, for more than a
    // sweep: every end and every turn the game makes, the model makes.
    std::mt19937 random(7);
    for (const PaddleState start : {PaddleState{150, true}, PaddleState{291, true}, PaddleState{9, false},
                                    PaddleState{10, false}, PaddleState{290, true}}) {
        Game.PaddleX = static_cast<std::int16_t>(start.X);
        Game.PaddleRight = start.Right;
        PaddleState model = start;
        for (int step = 0; step < 1200; ++step) {
            const bool turn = random() % 40 == 0;
            if (turn) DeliverKey(TheMachine(), *KeyByName(Game.PaddleRight ? "K" : "M"));
            MovePaddle();
            model = PaddleStepped(model, turn);
            ASSERT_EQ(model, (PaddleState{Game.PaddleX, Game.PaddleRight}))
                << "from " << start.X << (start.Right ? " right" : " left") << ", paddle step " << step;
        }
    }
}

TEST(PaddlePlans, EachReachableStateOnceWithTheFewestTurnsThatGetThere) {
    const PaddleState start{150, true};
    for (const int steps : {0, 1, 7, 60, 700}) {
        const std::vector<PaddlePlan> plans = PaddlePlans(start, steps);
        ASSERT_FALSE(plans.empty());
        EXPECT_TRUE(plans.front().Turns.empty()) << "where it runs by itself comes first";
        EXPECT_EQ(plans.front().End, Replayed(start, steps, {}));
        std::set<std::pair<int, bool>> ends;
        for (const PaddlePlan& plan : plans) {
            EXPECT_TRUE(ends.insert({plan.End.X, plan.End.Right}).second) << "each state once";
            EXPECT_EQ(Replayed(start, steps, plan.Turns), plan.End) << "the turns get it there";
            EXPECT_TRUE(std::is_sorted(plan.Turns.begin(), plan.Turns.end()));
            if (!plan.Turns.empty()) {
                EXPECT_LT(plan.Turns.back(), steps);
            }
        }
        EXPECT_TRUE(std::is_sorted(plans.begin(), plans.end(), [](const auto& a, const auto& b) {
            return a.Turns.size() < b.Turns.size();
        })) << "fewest turns first";
        if (steps == 7) {
            // Turned at the first step, back at once: 143..157 in steps of
            // two, each either way but the ends; one turn for those to the
            // left, none or two for those to the right.
            const auto at = [&](int x, bool right) {
                return std::find_if(plans.begin(), plans.end(), [&](const PaddlePlan& p) {
                    return p.End == PaddleState{x, right};
                });
            };
            EXPECT_EQ(plans.size(), 14u);
            ASSERT_NE(at(143, false), plans.end());
            EXPECT_EQ(at(143, false)->Turns, std::vector<int>{0});
            EXPECT_EQ(at(144, false), plans.end()) << "the paddle keeps its parity away from the left end";
            ASSERT_NE(at(155, true), plans.end());
            EXPECT_EQ(at(155, true)->Turns.size(), 2u);
        }
        if (steps == 700) {
            // Long enough for a sweep and the left end's pause, which
            // changes the parity: the paddle can be anywhere, either way.
            for (int x = 10; x <= 290; ++x)
                for (const bool right : {false, true})
                    EXPECT_TRUE(ends.contains({x, right})) << x << (right ? " right" : " left");
        }
    }
}

struct LevelCase {
    int Level;
};

class SearchOfALevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SearchOfALevel, FindsKeysThatClearItAtTheFirstAttempt) {
    const int level = GetParam().Level;
    const LevelSearchResult found =
        SearchLevel({.Level = level, .Program = {.FirstLevel = level}, .Keys = TitleKeys()});
    ASSERT_TRUE(found.Cleared());
    EXPECT_GT(found.LevelStartMs, 1000u);
    EXPECT_GT(found.ClearedAtMs, found.LevelStartMs);
    const std::vector<ScheduledKey> title = TitleKeys();
    EXPECT_TRUE(std::equal(title.begin(), title.end(), found.Keys.begin())) << "the keys given come first";
    EXPECT_GT(found.Effort.Runs, 0);

    const Played played = Play(level, found.Keys);
    EXPECT_TRUE(played.Cleared) << "the keys clear it when played again";
    EXPECT_EQ(played.ClearedAtMs, found.ClearedAtMs);
    EXPECT_EQ(played.LivesLeft, 4) << "at the first attempt";
}

// The first level, the word, the ladder and the obstacles.
INSTANTIATE_TEST_SUITE_P(Levels, SearchOfALevel,
                         ::testing::Values(LevelCase{1}, LevelCase{6}, LevelCase{8}, LevelCase{9}),
                         [](const auto& test) { return "Level" + std::to_string(test.param.Level); });

TEST(LevelSearch, StopsAtTheBoundOfGameTime) {
    // Level 9 takes some twelve seconds of play; two are too few.
    const LevelSearchResult found =
        SearchLevel({.Level = 9, .Program = {.FirstLevel = 9}, .Keys = TitleKeys(), .BoundMs = 2000});
    EXPECT_EQ(found.End, LevelSearchEnd::BoundReached);
    EXPECT_TRUE(found.Keys.empty());
}

TEST(LevelSearch, ALevelWithoutAGapIsNotClearedWithinTheBound) {
    // The top walls closed: whatever the paddle does, the ball stays in.
    ParsedLevelPack parsed = ParseLevelPack("pack \"Closed\"\nlevel\nSetColor 1\n");
    ASSERT_TRUE(parsed.Pack);
    const LevelSearchResult found =
        SearchLevel({.Level = 1, .Program = {.Levels = &*parsed.Pack}, .Keys = TitleKeys(), .BoundMs = 8000});
    EXPECT_EQ(found.End, LevelSearchEnd::BoundReached);
    EXPECT_FALSE(found.Cleared());
    EXPECT_GT(found.Effort.WaysFollowed, 10) << "the ball went many ways";
    EXPECT_LE(found.Effort.PlayedMs, 8000u) << "none followed past the bound";
}

TEST(LevelSearch, SaysWhenTheKeysDoNotBringTheGameToTheLevel) {
    // Without the title's keys the game waits at its first prompt.
    const LevelSearchResult found = SearchLevel({.Level = 2, .Program = {.FirstLevel = 2}, .Keys = {}});
    EXPECT_EQ(found.End, LevelSearchEnd::LevelNotReached);
}

TEST(LevelSearch, StartsAfterTheLevelsBefore) {
    // The keys that clear level 1 take the game on to level 2, where the
    // search goes on.
    const LevelSearchResult first = SearchLevel({.Level = 1, .Keys = TitleKeys()});
    ASSERT_TRUE(first.Cleared());
    const LevelSearchResult second = SearchLevel({.Level = 2, .Keys = first.Keys});
    ASSERT_TRUE(second.Cleared());
    EXPECT_GT(second.LevelStartMs, first.ClearedAtMs);
    EXPECT_TRUE(std::equal(first.Keys.begin(), first.Keys.end(), second.Keys.begin()));
    const Played played = Play(2, second.Keys, 1);
    EXPECT_TRUE(played.Cleared) << "one game clears both";
    EXPECT_EQ(played.ClearedAtMs, second.ClearedAtMs);
}
