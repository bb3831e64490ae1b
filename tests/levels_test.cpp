// SPDX-License-Identifier: MIT
// Every level as it stands at its first attempt, from a zubzab-sim
// screenshot: the cells that the level's design depends on.

#include <map>

#include "support/fill_patterns.h"
#include "support/sim.h"

namespace {

// A single screen pixel and the colour number it must have.
struct Cell {
    int X, Y, Colour;
};

// The screen of a game warped to `level`, just after its set-up: the first
// key at 100 ms, the game started at 1000 ms, the fanfare over at 1928 ms.
class LevelShot : public SimRun {
protected:
    // Has to run before At, All or Count, which read the rows it loads. It checks for 200 rows of
    // 320 characters because At indexes them without a bounds check.
    void Shoot(int level) {
        const std::string shot = Path("level" + std::to_string(level));
        // The shot comes 2 ms after the fanfare ends, and the limit leaves one more millisecond so
        // that the shot lies within the run.
        const SimResult run =
            Sim({"--warp", std::to_string(level), "--keys", "100:x,1000:x", "--shot", "1930:" + shot, "--until", "1931"});
        ASSERT_EQ(run.Status, 0) << run.Err;
        rows_ = ReadLines(shot + ".txt");
        ASSERT_EQ(rows_.size(), 200u);
        for (const std::string& row : rows_) ASSERT_EQ(row.size(), 320u);
    }
    // Rows come first, then columns. Each pixel is stored as a digit, so subtracting '0' turns '3'
    // into colour 3.
    int At(int x, int y) const { return rows_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] - '0'; }
    void ExpectCells(const std::vector<Cell>& cells) const {
        for (const Cell& cell : cells) EXPECT_EQ(At(cell.X, cell.Y), cell.Colour) << "at " << cell.X << "," << cell.Y;
    }
    // Whether every pixel of the rectangle has `colour`.
    bool All(int colour, int x1, int y1, int x2, int y2) const {
        // Both corners are included and must be given in order: with x2 below x1 or y2 below y1 no
        // pixel would be looked at and the answer would be true.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (At(x, y) != colour) return false;
        return true;
    }
    int Count(int colour, int x1, int y1, int x2, int y2) const {
        int count = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) count += At(x, y) == colour;
        // Each matching pixel added 1, since a comparison counts as 0 or 1. The tests use this for
        // text, where a least number of pixels is asked for and not an exact shape.
        return count;
    }
    // A fill pattern's colour at a pixel: anchored to the screen.
    std::vector<std::string> rows_;
};

}  // namespace

// Gaps: a thick gap at G clears columns G-10..G+10 on rows 0..15; the walls
// beside it stay.
struct GapCase {
    int Level;
    std::vector<int> Gaps;
    std::vector<int> Walled;  // columns whose top walls are whole
};

// LevelShot is already a test fixture, so only the parameter interface is added. Deriving from
// TestWithParam would bring in a second Test base.
class LevelGaps : public LevelShot, public ::testing::WithParamInterface<GapCase> {};

TEST_P(LevelGaps, CutBothTopWallsAndNothingElse) {
    Shoot(GetParam().Level);
    for (int gap : GetParam().Gaps) {
        EXPECT_TRUE(All(0, gap - 10, 0, gap + 10, 15)) << "gap at " << gap;
        // Row 16 is asked for one column less on either side. For a gap at 160 that means 150..170
        // on rows 0 to 15 and 151..169 on row 16.
        EXPECT_TRUE(All(0, gap - 9, 16, gap + 9, 16)) << "gap at " << gap;
    }
    for (int column : GetParam().Walled) {
        // Many of the walled columns lie one pixel beyond a gap, such as 149 and 171 for the gap
        // at 160, so a gap that is one column too wide fails here.
        EXPECT_TRUE(All(2, column, 0, column, 2)) << "outer wall at " << column;
        EXPECT_TRUE(All(1, column, 4, column, 6)) << "inner wall at " << column;
    }
}

// Level 8 is not in the list because its gap covers only 151..169; its own test checks that.
INSTANTIATE_TEST_SUITE_P(Levels, LevelGaps,
                         ::testing::Values(GapCase{1, {60, 160, 260}, {49, 71, 149, 171, 249, 271}},
                                           GapCase{2, {160}, {60, 149, 171, 260}},
                                           GapCase{3, {60, 260}, {49, 71, 160, 249, 271}},
                                           GapCase{4, {160}, {60, 149, 171, 260}},
                                           GapCase{5, {160}, {60, 149, 171, 260}},
                                           GapCase{6, {100, 140, 150, 160, 170, 180, 220}, {89, 111, 129, 191, 209, 231}},
                                           GapCase{7, {30, 290}, {19, 41, 160, 279, 301}},
                                           GapCase{9, {160}, {60, 149, 171, 260}},
                                           GapCase{10, {30, 290}, {19, 41, 160, 279, 301}}));

TEST_F(LevelShot, Level1IsTheBareFrameWithTheLivesLine) {
    Shoot(1);
    EXPECT_TRUE(All(2, 0, 3, 2, 199)) << "outer left wall down to the last row";
    EXPECT_TRUE(All(1, 314, 7, 316, 199)) << "inner right wall";
    EXPECT_TRUE(All(0, 3, 3, 3, 199)) << "the channel between the walls";
    EXPECT_TRUE(All(0, 7, 7, 313, 170)) << "the free playfield";
    EXPECT_GT(Count(1, 7, 185, 313, 199), 20) << "the lives line";
}

TEST_F(LevelShot, Level2DividerKeepsOnlyRows17To70) {
    Shoot(2);
    EXPECT_TRUE(All(2, 159, 17, 161, 70));
    EXPECT_TRUE(All(0, 159, 7, 161, 16)) << "the gap took the divider's top";
    // Stops at row 68 because rows 69 to 71 belong to the bar, which crosses the divider there.
    EXPECT_TRUE(All(0, 158, 17, 158, 68));
    EXPECT_TRUE(All(0, 162, 17, 162, 68));
    EXPECT_TRUE(All(2, 60, 69, 260, 71)) << "the bar";
    // The pixels just past the bar's left end, right end, top and bottom, so that it can be
    // neither longer nor thicker.
    ExpectCells({{59, 70, 0}, {261, 70, 0}, {100, 68, 0}, {100, 72, 0}});
    EXPECT_TRUE(All(2, 3, 159, 60, 161)) << "left ledge over the channel and the inner wall";
    EXPECT_TRUE(All(2, 260, 159, 317, 161)) << "right ledge";
    ExpectCells({{61, 160, 0}, {259, 160, 0}, {3, 158, 0}, {317, 162, 0}});
}

TEST_F(LevelShot, Level3DiscIsACheckerboardInsideItsOutline) {
    Shoot(3);
    // The outermost points of the outline around the centre 160,60. It reaches 40 columns sideways
    // but only 33 rows up and down, because pixels on a 320 by 200 screen are taller than wide.
    ExpectCells({{120, 60, 2}, {200, 60, 2}, {160, 27, 2}, {160, 93, 2}});
    // Inside: colour 3 where column plus row is even, colour 0 where odd.
    for (int y = 40; y <= 80; ++y)
        for (int x = 140; x <= 180; ++x) ASSERT_EQ(At(x, y), (x + y) % 2 == 0 ? 3 : 0) << x << "," << y;
    EXPECT_TRUE(All(0, 7, 7, 110, 170)) << "nothing leaked out";
    EXPECT_TRUE(All(0, 210, 7, 313, 170));
    EXPECT_TRUE(All(0, 120, 100, 200, 170));
}

TEST_F(LevelShot, Level4PocketDoorBlocksAndHatchedDisc) {
    Shoot(4);
    EXPECT_TRUE(All(1, 129, 7, 131, 50)) << "left arm";
    EXPECT_TRUE(All(1, 189, 7, 191, 14)) << "right arm above the door";
    EXPECT_TRUE(All(0, 189, 15, 191, 35)) << "the door";
    EXPECT_TRUE(All(1, 189, 36, 191, 48)) << "right arm below the door";
    // The floor is checked in two pieces, to the left and right of the disc, because the disc's
    // pattern replaces the part between them.
    EXPECT_TRUE(All(1, 132, 49, 142, 51)) << "floor outside the disc";
    EXPECT_TRUE(All(1, 178, 49, 188, 51));
    // Inside the disc the floor is pattern too.
    for (int x = 155; x <= 165; ++x) EXPECT_EQ(At(x, 50), BkSlashColour(2, x, 50)) << x;
    EXPECT_EQ(At(160, 45), BkSlashColour(2, 160, 45));
    // The blocks: hatched inside, framed three pixels wide; the right one
    // was given with its corners reversed.
    for (int left : {6, 280})
        for (int y = 72; y <= 88; ++y)
            for (int x = left + 2; x <= left + 32; ++x) ASSERT_EQ(At(x, y), BkSlashColour(2, x, y)) << x << "," << y;
    // A thick frame's sides each run their own length: the corners are notched.
    EXPECT_TRUE(All(1, 6, 69, 40, 71));
    EXPECT_TRUE(All(1, 280, 89, 314, 91));
    EXPECT_TRUE(All(1, 39, 70, 41, 90));
    EXPECT_TRUE(All(1, 279, 70, 281, 90));
}

TEST_F(LevelShot, Level5BandRunsThroughBothSideWallsAndCarriesItsWarning) {
    Shoot(5);
    // The two openings split the band into columns 0..19, 46..169 and 248..319. They span rows 25
    // to 65, five beyond the band on either side, so no strip of it is left along their edges.
    EXPECT_TRUE(All(2, 0, 30, 19, 60)) << "band through the left walls";
    EXPECT_TRUE(All(2, 248, 30, 319, 60)) << "band through the right walls, to column 319";
    EXPECT_TRUE(All(0, 20, 25, 45, 65)) << "left opening";
    EXPECT_TRUE(All(0, 170, 25, 247, 65)) << "right opening";
    EXPECT_TRUE(All(2, 1, 90, 80, 100)) << "left shelf";
    EXPECT_TRUE(All(2, 240, 90, 319, 100)) << "right shelf";
    ExpectCells({{81, 95, 0}, {239, 95, 0}, {46, 31, 2}, {169, 31, 2}});
    // The text is written in background colour across the band.
    EXPECT_GT(Count(0, 50, 40, 169, 54), 30) << "the warning leaves colour-0 pixels in the band";
    EXPECT_TRUE(All(2, 46, 30, 169, 38)) << "above the text the band is whole";
}

TEST_F(LevelShot, Level6FiveGapsMergeOverTheWordZub) {
    Shoot(6);
    // The gaps at 140, 150, 160, 170 and 180 each clear 10 columns to either side, so together
    // they reach from 130 to 190.
    EXPECT_TRUE(All(0, 130, 0, 190, 15)) << "one opening over 130..190";
    EXPECT_TRUE(All(1, 111, 4, 129, 6)) << "wall between the openings";
    EXPECT_TRUE(All(1, 191, 4, 209, 6));
    // Z, U, B of the 8x8 font, each bit a 10x10 block, from column 40.
    EXPECT_TRUE(All(1, 40, 30, 109, 39)) << "the top of the Z";
    EXPECT_TRUE(All(0, 110, 30, 119, 39));
    EXPECT_TRUE(All(1, 120, 30, 139, 89)) << "the left stem of the U";
    // Font row 6 begins at 30 + 60 = 90. Its first bit is clear, although the stem above fills
    // that column.
    EXPECT_TRUE(All(0, 120, 90, 129, 99)) << "rounded at the bottom";
    EXPECT_TRUE(All(1, 200, 30, 259, 39)) << "the top of the B";
    EXPECT_TRUE(All(0, 40, 100, 279, 109)) << "the glyphs' empty bottom row";
    EXPECT_TRUE(All(0, 7, 30, 39, 109));
    EXPECT_TRUE(All(0, 280, 30, 313, 109));
}

TEST_F(LevelShot, Level7SpellsZabUnderTheCornerGaps) {
    Shoot(7);
    EXPECT_TRUE(All(1, 40, 30, 109, 39)) << "the top of the Z";
    // The A starts at column 120. Its first two blocks are empty, and the next three fill
    // 140..169.
    EXPECT_TRUE(All(0, 120, 30, 139, 39)) << "the A's top row starts two bits in";
    EXPECT_TRUE(All(1, 140, 30, 169, 39));
    // Font row 4, at 30 + 40 = 70, has its first seven bits set.
    EXPECT_TRUE(All(1, 120, 70, 189, 79)) << "the A's bar";
    EXPECT_TRUE(All(1, 200, 30, 259, 39)) << "the top of the B";
}

TEST_F(LevelShot, Level8BarsCarryDotsOnlyInTheirMiddleRowAndTheGapIs19Wide) {
    Shoot(8);
    EXPECT_TRUE(All(0, 151, 0, 169, 15)) << "thin gap over 151..169";
    EXPECT_TRUE(All(2, 150, 0, 150, 2));
    EXPECT_TRUE(All(2, 170, 0, 170, 2));
    // The top rows of the five bars. Each bar is five rows high, with its frame on the first and
    // last and three rows inside.
    for (int top : {40, 60, 80, 100, 120}) {
        EXPECT_TRUE(All(1, 60, top, 149, top)) << "bar frame at " << top;
        EXPECT_TRUE(All(1, 60, top + 4, 149, top + 4));
        EXPECT_TRUE(All(1, 60, top, 60, top + 4));
        EXPECT_TRUE(All(1, 260, top, 260, top + 4));
        for (int y = top + 1; y <= top + 3; ++y)
            for (int x = 61; x <= 259; ++x) {
                // These columns belong to the channel and its two walls, which cut through the
                // bars and are checked below.
                if (x >= 150 && x <= 170) continue;
                // Dots stand at columns 62, 66, 70 and so on, in the middle row only; the rows
                // above and below it must be empty.
                const int expected = (y == top + 2 && x % 4 == 2) ? 2 : 0;
                ASSERT_EQ(At(x, y), expected) << x << "," << y;
            }
    }
    EXPECT_TRUE(All(0, 151, 7, 169, 130)) << "the channel";
    EXPECT_TRUE(All(1, 150, 40, 150, 124)) << "channel walls";
    EXPECT_TRUE(All(1, 170, 40, 170, 124));
    // The channel walls end with the last bar, at row 120 + 4 = 124.
    EXPECT_TRUE(All(0, 150, 125, 150, 130));
    EXPECT_TRUE(All(1, 314, 7, 316, 199)) << "the walls are still thick";
}

TEST_F(LevelShot, Level9LedgesAndBarrierWithTheObstacleNotYetDrawn) {
    Shoot(9);
    EXPECT_TRUE(All(1, 6, 71, 60, 73));
    EXPECT_TRUE(All(1, 260, 71, 314, 73));
    // Covers the whole space between the two ledges, so an obstacle drawn too early would be found
    // wherever it stood.
    EXPECT_TRUE(All(0, 61, 70, 259, 76)) << "the obstacle's path is empty at set-up";
    EXPECT_TRUE(All(1, 30, 99, 290, 101));
    // The barrier runs from 30 to 290, which leaves 23 free columns at each end: 7..29 here and
    // 291..313 on the right.
    EXPECT_TRUE(All(0, 7, 99, 29, 101)) << "open at the left end";
    EXPECT_TRUE(All(0, 291, 99, 313, 101)) << "and at the right";
}

TEST_F(LevelShot, Level10FramesLieExactlyBetweenTheObstaclesPaths) {
    Shoot(10);
    EXPECT_TRUE(All(1, 20, 59, 60, 61)) << "left block frame";
    EXPECT_TRUE(All(1, 260, 109, 300, 111)) << "right block frame";
    EXPECT_TRUE(All(1, 100, 80, 220, 80)) << "middle bar frame, top";
    EXPECT_TRUE(All(1, 100, 92, 220, 92)) << "and bottom";
    EXPECT_TRUE(All(1, 61, 70, 61, 106)) << "the left frame ends at column 61";
    EXPECT_TRUE(All(1, 259, 70, 259, 106)) << "the right frame starts at column 259";
    // The path begins at 62 and ends at 258, directly beside the frames at 61 and 259. A frame one
    // pixel wider would stand in the obstacle's way.
    EXPECT_TRUE(All(0, 62, 70, 258, 76)) << "the upper path";
    EXPECT_TRUE(All(0, 62, 100, 258, 106)) << "the lower path";
    EXPECT_TRUE(All(0, 62, 77, 98, 99));
    // Starts a little inside the frame, whose sides were checked at rows 80 and 92, so that only
    // the filling is compared with the pattern.
    for (int y = 83; y <= 89; ++y)
        for (int x = 102; x <= 218; ++x) ASSERT_EQ(At(x, y), BkSlashColour(2, x, y)) << x << "," << y;
}
