// SPDX-License-Identifier: MIT
// zubzab-sim --check-levels: its warnings and exit statuses on tiny packs,
// and the key file it prints, which replays the pack cleared.

#include <fstream>
#include <string>
#include <vector>

#include "support/sim.h"

namespace {

// Runs zubzab-sim with --check-levels on small packs and compares its exit status, standard error
// and standard output with what is expected. A table of packs drives one parameterized test; two
// further tests cover refused command lines and the example pack. Write puts a file into the
// test's directory under the bare name that Sim then receives, so the pack has to be written
// before the run. In the last test the output of one run becomes the key file of the next, which
// ties the report's format to the key file reader.
class SimCheckLevelsTest : public SimRun {
protected:
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before a following Sim call reads it. A file of the same name is overwritten.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }

    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

// One pack and what its check must give. Until is passed on as the text after --until, in
// milliseconds: "3000" comes back in the report as 3.000 s. The strings in NotInErr must be absent
// from standard output as well as from standard error.
struct CheckCase {
    const char* Name;
    const char* Pack;  // the levels, after the pack line
    const char* Until;
    int Status;
    std::vector<std::string> InErr;  // each on standard error
    std::vector<std::string> InOut;  // each in the report
    std::vector<std::string> NotInErr;
};

const CheckCase CheckCases[] = {
    {"ALevelIsCleared", "level\nCutGoalGap 60\nCutGoalGap 260\nCutGoalGap 160\n", "60000", 0, {}, {"# level 1 (line 2): cleared after ", "# every level cleared"},
     {"warning"}},
    {"NoGapIsWarnedAndNotCleared", "level\nSetColor 1\nLine 100 100 200 100\n", "3000", 1,
     {"p.pack:2: level 1: warning: no goal gap: the top walls are closed"},
     {"# level 1 (line 2): not cleared: no clear found within 3.000 s of play", "# 1 of 1 levels not cleared"}},
    {"AGapDrawnOverIsNoGap", "level\nCutGoalGap 160\nSetColor 1\nLine 140 5 180 5\n", "3000", 1,
     {"p.pack:2: level 1: warning: no goal gap"}, {"not cleared"}},
    {"TheBallStartingInAWallIsWarned", "level\nCutGoalGap 160\nSetFillStyle SolidFill 1\nBar 20 20 40 40\n", "3000", 1,
     {"p.pack:2: level 1: warning: the ball's start (25, 29) is inside a wall"}, {"not cleared"}},
    {"AnObstacleOutsideItsRangeIsWarnedAtItsLine", "level\nCutGoalGap 160\nObstacle 120 61 237 20 right\n", "60000", 0,
     {"p.pack:4: level 1: warning: the obstacle starts at 20, outside its range 61..237"},
     {"warning at line 4: the obstacle starts at 20", "cleared after "}},
    {"AnObstacleWithAnEmptyRangeIsWarned", "level\nCutGoalGap 60\nCutGoalGap 260\nCutGoalGap 160\nObstacle 120 237 61 100 left\n", "60000", 0,
     {"p.pack:6: level 1: warning: the obstacle's range 237..61 is empty"}, {"cleared after "}},
    // The game cannot go on past a level not cleared: the next is played
    // in a game of its own, its keys shown for that game.
    {"ALevelAfterOneNotClearedIsCheckedOnItsOwn",
     "level\nSetColor 1\nlevel\nCutGoalGap 60\nCutGoalGap 260\nCutGoalGap 160\n", "6000", 1,
     {"level 1 of 2: not cleared", "level 2 of 2: cleared"},
     {"# level 2 (line 4): cleared after ", "in a game that starts there (zubzab-sim --warp 2):\n#   100:x\n#   1000:x\n",
      "# 1 of 2 levels not cleared"}},
    {"ABadPackGetsItsErrorsAndStatus2", "level\nBar 1 2 3\nCircle 1 2\n", "60000", 2,
     {"line 3, column", "Bar takes 4 numbers, found 3", "line 4, column", "Circle takes 3 numbers, found 2"}, {}, {"cleared"}},
};

// The fixture already brings in testing::Test through SimRun, so only the parameter interface is
// added; TestWithParam would bring in a second testing::Test base.
class SimCheckLevelsCases : public SimCheckLevelsTest, public ::testing::WithParamInterface<CheckCase> {};

}  // namespace

TEST_P(SimCheckLevelsCases, WarnsAndEndsWithItsStatus) {
    const CheckCase& c = GetParam();
    Write("p.pack", std::string("pack \"Tiny\"\n") + c.Pack);
    const SimResult result = Sim({"--check-levels", "p.pack", "--until", c.Until});
    EXPECT_EQ(result.Status, c.Status) << result.Err;
    for (const std::string& part : c.InErr) EXPECT_NE(result.Err.find(part), std::string::npos) << part << "\n" << result.Err;
    for (const std::string& part : c.InOut) EXPECT_NE(result.Out.find(part), std::string::npos) << part << "\n" << result.Out;
    for (const std::string& part : c.NotInErr) {
        EXPECT_EQ(result.Err.find(part), std::string::npos) << part << "\n" << result.Err;
        EXPECT_EQ(result.Out.find(part), std::string::npos) << part << "\n" << result.Out;
    }
}

// GoogleTest takes these names as test name suffixes, so each Name must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Sim, SimCheckLevelsCases, ::testing::ValuesIn(CheckCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_F(SimCheckLevelsTest, AMissingPackOptionsOfARunAndAWarpPastTheLastLevelAreRefusedWithStatus2) {
    const SimResult missing = Sim({"--check-levels", "none.pack"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_NE(missing.Err.find("none.pack"), std::string::npos) << missing.Err;
    // A pack of one level, which makes --warp 2 below the first number past its end.
    Write("p.pack", "pack \"Tiny\"\nlevel\nCutGoalGap 160\n");
    // The first element spells out its type because the element type of the braced list is deduced
    // from it; the others are then converted to it.
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--keys", "100:x"}, {"--trace", "t"}, {"--levels", "p.pack"}, {"--warp", "2"}}) {
        std::vector<std::string> args{"--check-levels", "p.pack"};
        args.insert(args.end(), extra.begin(), extra.end());
        const SimResult result = Sim(args);
        EXPECT_EQ(result.Status, 2) << extra[0] << ": " << result.Err;
        EXPECT_TRUE(result.Out.empty()) << extra[0];
    }
}

// The example pack in the tree: every level cleared, and the report, given
// back as a key file with the pack, plays the whole pack through to the
// win screen without losing a ball. (About 0.1 s.)
TEST_F(SimCheckLevelsTest, TheExamplePackIsClearedAndItsReportReplaysTheClears) {
    const std::string pack = std::string(ZUBZAB_SOURCE_DIR) + "/levels/through.pack";
    const SimResult check = Sim({"--check-levels", pack});
    // Stops here on failure, since the replay below needs a complete report.
    ASSERT_EQ(check.Status, 0) << check.Err;
    // The leading colon keeps "not cleared" lines out of the count, so 3 means one clear for each
    // level of the pack.
    EXPECT_EQ(Count(check.Out, ": cleared after "), 3) << check.Out;
    EXPECT_EQ(Count(check.Err, " of 3: cleared after "), 3) << check.Err;
    EXPECT_NE(check.Out.find("\n# pack \"Through\" sha256 "), std::string::npos) << "the key file names its pack";
    Write("through.keys", check.Out);

    const SimResult replay =
        Sim({"--levels", pack, "--keys-file", "through.keys", "--trace", "trace", "--until", "120000"});
    ASSERT_EQ(replay.Status, 0) << replay.Err;
    bool won = false;
    // Lives are checked before the level, so the line that shows the win is checked too, and
    // nothing after it. The pack has three levels, so level=4 appears only once the third is
    // cleared.
    for (const std::string& line : ReadLines(Path("trace"))) {
        ASSERT_EQ(line.find("lives=2"), std::string::npos) << "a ball lost: " << line;
        if (line.find(" level=4 ") != std::string::npos) {
            won = true;
            break;
        }
    }
    EXPECT_TRUE(won) << "the last level was not cleared";

    // Without the pack the key file is refused: it names the one it needs.
    const SimResult without = Sim({"--keys-file", "through.keys", "--until", "1000"});
    EXPECT_EQ(without.Status, 2);
    EXPECT_NE(without.Err.find("\"Through\""), std::string::npos) << without.Err;
}
