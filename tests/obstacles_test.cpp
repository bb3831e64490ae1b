// SPDX-License-Identifier: MIT
// The moving obstacles of levels 9 and 10.

#include <algorithm>
#include <sstream>

#include "game/play/attempt.h"
#include "game/play/levels.h"
#include "game/play/obstacles.h"
#include "support/game_fixture.h"
#include "support/sim.h"

namespace {

// Checks how a level's moving obstacles travel and draw, one MoveObstacles call at a time. Tests
// on this fixture prepare a level with SetUpLevel, step, then read positions from the global Game
// and pixels from the screen. The ObstacleTrace tests run the simulator with scripted keys instead
// and pick the same positions out of its trace file.
class Obstacles : public GameTest {
protected:
    void SetUpLevel(int level) {
        StartAsAfterTitle();
        Game.Level = static_cast<std::int16_t>(level);
        SetUpAttempt();
        DrawLevel();
    }
    // Two sample pixels in colour 2 stand for the whole image: for x 63 and y 70 they are (74, 70)
    // and (64, 76).
    static bool DrawnAt(int x, int y) { return GetPixel(x + 11, y) == 2 && GetPixel(x + 1, y + 6) == 2; }
};

}  // namespace

TEST_F(Obstacles, Level9PatrolsIn353StepsShowingTheRightEndTwiceAndTheLeftOnce) {
    SetUpLevel(9);
    ASSERT_EQ(Game.ObstacleCount, 1);
    std::vector<int> path;
    // The patrol begins at 62: 175 steps reach 237, one holds there, 176 go down to 61 and one
    // returns to 62, which makes 353.
    for (int step = 0; step < 353; ++step) {
        MoveObstacles();
        path.push_back(Game.Obstacles[0].X);
        ASSERT_TRUE(DrawnAt(path.back(), 70)) << "step " << step;
    }
    EXPECT_EQ(path.front(), 63);
    EXPECT_EQ(std::count(path.begin(), path.end(), 237), 2);
    EXPECT_EQ(std::count(path.begin(), path.end(), 61), 1);
    EXPECT_EQ(path[174], 237);
    EXPECT_EQ(path[175], 237);
    EXPECT_EQ(path[351], 61);
    EXPECT_EQ(path[352], 62) << "back where it started, moving right again";
    EXPECT_FALSE(Game.Obstacles[0].MovingLeft);
    // Its image stays between the two ledges.
    EXPECT_TRUE(std::all_of(path.begin(), path.end(), [](int x) { return x >= 61 && x + 22 <= 259; }));
}

TEST_F(Obstacles, Level10ObstaclesMirrorEachOther) {
    SetUpLevel(10);
    ASSERT_EQ(Game.ObstacleCount, 2);
    MoveObstacles();
    EXPECT_EQ(Game.Obstacles[0].X, 64);
    EXPECT_EQ(Game.Obstacles[1].X, 234);
    EXPECT_TRUE(DrawnAt(64, 70));
    EXPECT_TRUE(DrawnAt(234, 100));
    for (int step = 0; step < 1000; ++step) {
        MoveObstacles();
        const int sum = Game.Obstacles[0].X + Game.Obstacles[1].X;
        // 64 and 234 add up to 298. When one obstacle holds at its end while the other moves on,
        // the sum shifts by one, and the other's hold shifts it back.
        ASSERT_TRUE(sum == 298 || sum == 299) << "step " << step << ": " << sum;
    }
}

TEST_F(Obstacles, WithOneObstacleTheSecondRecordNeitherMovesNorDraws) {
    // What an earlier game at level 10 left in the second record.
    const Obstacle stale{.X = 235, .Y = 100, .MinX = 62, .MaxX = 236, .MovingLeft = true};
    Game.Obstacles[1] = stale;
    SetUpLevel(9);
    for (int step = 0; step < 50; ++step) MoveObstacles();
    // Had the record moved left on each of the 50 steps, its X would now be 185.
    EXPECT_EQ(Game.Obstacles[1].X, stale.X);
    EXPECT_EQ(Game.Obstacles[1].MovingLeft, stale.MovingLeft);
    for (int x = 7; x <= 313; ++x) ASSERT_EQ(GetPixel(x, 106), 0) << "nothing drawn on the second row, column " << x;
}

// The same, from zubzab-sim's trace of a real game.
class ObstacleTrace : public SimRun {
protected:
    std::vector<std::string> Trace(int level) {
        const std::string trace = Path("trace");
        const SimResult run =
            Sim({"--warp", std::to_string(level), "--keys", "100:x,1000:x", "--until", "2500", "--trace", trace});
        // ASSERT_EQ needs a void function, so a failed run is only recorded here; the callers
        // check the number of lines before they index them.
        EXPECT_EQ(run.Status, 0) << run.Err;
        return ReadLines(trace);
    }
    static std::string Field(const std::string& line, const std::string& name) {
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (word.rfind(name + "=", 0) == 0) return word.substr(name.size() + 1);
        return "";
    }
};

TEST_F(ObstacleTrace, FirstStepsDrawTheObstaclesOnePixelFromTheirStart) {
    const auto level9 = Trace(9);
    ASSERT_GE(level9.size(), 3u);
    EXPECT_EQ(Field(level9[0], "level"), "9");
    // The comma ends the number, so 630 would not pass, and what follows it is left unchecked.
    EXPECT_EQ(Field(level9[0], "obstacles").substr(0, 3), "63,");
    EXPECT_EQ(Field(level9[1], "obstacles").substr(0, 3), "64,");

    const auto level10 = Trace(10);
    ASSERT_GE(level10.size(), 2u);
    EXPECT_EQ(Field(level10[0], "obstacles"), "64,234");
    EXPECT_EQ(Field(level10[1], "obstacles"), "65,233");
}
