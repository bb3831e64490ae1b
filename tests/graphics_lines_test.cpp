// SPDX-License-Identifier: MIT
#include <vector>

#include "support/graphics_fixture.h"

namespace {

using LinesTest = GraphicsTest;

bool InAny(const std::vector<Area>& areas, int x, int y) {
    for (const Area& area : areas)
        if (area.Holds(x, y)) return true;
    return false;
}

struct WallCase {
    const char* Name;
    int X1, Y1, X2, Y2;
    int Color;
    std::vector<Area> Bands;
};

// The two walls of the playfield run below the screen and off its right
// edge; what is left on the screen is exactly these bands.
TEST_F(LinesTest, ThickWallRectanglesCoverExactlyTheirBands) {
    const std::vector<WallCase> cases = {
        {"outer", 1, 1, 319, 220, 2, {{1, 0, 319, 2}, {0, 1, 2, 199}, {318, 1, 319, 199}}},
        {"inner", 5, 5, 315, 220, 1, {{5, 4, 315, 6}, {4, 5, 6, 199}, {314, 5, 316, 199}}},
    };
    for (const WallCase& wall : cases) {
        SCOPED_TRACE(wall.Name);
        ClearViewPort();
        SetLineStyle(SolidLn, 0, ThickWidth);
        SetColor(wall.Color);
        Rectangle(wall.X1, wall.Y1, wall.X2, wall.Y2);
        EXPECT_TRUE(ScreenIs([&](int x, int y) { return InAny(wall.Bands, x, y) ? wall.Color : 0; }));
    }
}

struct GapCase {
    int Thickness;
    int GapX;
    std::vector<Area> Painted;
};

// Sixteen background rectangles stacked upwards past the top of the screen
// cut a goal gap; the thickness decides how wide it is.
TEST_F(LinesTest, StackedBackgroundRectanglesPaintTheGap) {
    const std::vector<GapCase> cases = {
        {ThickWidth, 160, {{150, 0, 170, 15}, {151, 16, 169, 16}}},
        {ThickWidth, 30, {{20, 0, 40, 15}, {21, 16, 39, 16}}},
        {NormWidth, 160, {{151, 0, 169, 15}}},
    };
    for (const GapCase& gap : cases) {
        SCOPED_TRACE(testing::Message() << "thickness " << gap.Thickness << " at " << gap.GapX);
        FillScreen(1);
        SetLineStyle(SolidLn, 0, gap.Thickness);
        SetColor(0);
        for (int top = 5; top >= -10; --top) Rectangle(gap.GapX - 9, top, gap.GapX + 9, top + 10);
        EXPECT_TRUE(ScreenIs([&](int x, int y) { return InAny(gap.Painted, x, y) ? 0 : 1; }));
    }
}

struct MaskCase {
    const char* Name;
    int Style;
    unsigned Pattern;
    std::uint16_t Mask;
};

// The mask runs along the line from its first end, bit 15 first, and starts
// again with every line.
TEST_F(LinesTest, LineStylesMaskThePixelsFromTheFirstEnd) {
    const std::vector<MaskCase> cases = {
        {"solid", SolidLn, 0, 0xFFFF},
        {"dotted", DottedLn, 0, 0xCCCC},
        {"dashed", DashedLn, 0, 0xF8F8},
        {"user", UserBitLn, 0x8001, 0x8001},
    };
    for (const MaskCase& style : cases) {
        SCOPED_TRACE(style.Name);
        ClearViewPort();
        SetColor(3);
        SetLineStyle(style.Style, style.Pattern, NormWidth);
        ASSERT_EQ(GraphResult(), grOk);
        Line(10, 20, 49, 20);  // left to right
        Line(49, 30, 10, 30);  // right to left: the mask starts at column 49
        Line(70, 10, 70, 49);  // downwards
        const auto bit = [&](int step) { return ((style.Mask >> (15 - step % 16)) & 1) ? 3 : 0; };
        EXPECT_TRUE(ScreenIs([&](int x, int y) {
            if (y == 20 && x >= 10 && x <= 49) return bit(x - 10);
            if (y == 30 && x >= 10 && x <= 49) return bit(49 - x);
            if (x == 70 && y >= 10 && y <= 49) return bit(y - 10);
            return 0;
        }));
    }
}

struct ThickCase {
    const char* Name;
    int X1, Y1, X2, Y2;
    int OffsetX, OffsetY;  // where the two copies lie
};

// A thick line is three one-pixel lines, beside each other across the main
// direction; a dashed thick line is dashed in each copy.
TEST_F(LinesTest, ThickLinesAreThreeCopiesAcrossTheMainDirection) {
    const std::vector<ThickCase> cases = {
        {"flat", 40, 100, 90, 110, 0, 1},
        {"steep", 100, 50, 110, 80, 1, 0},
        {"diagonal", 10, 10, 30, 30, 0, 1},
        {"reversed steep", 200, 150, 190, 120, 1, 0},
    };
    for (const int style : {SolidLn, DashedLn}) {
        for (const ThickCase& line : cases) {
            SCOPED_TRACE(testing::Message() << line.Name << " style " << style);
            ClearViewPort();
            SetColor(2);
            SetLineStyle(style, 0, NormWidth);
            for (const int side : {-1, 0, 1})
                Line(line.X1 + side * line.OffsetX, line.Y1 + side * line.OffsetY, line.X2 + side * line.OffsetX,
                     line.Y2 + side * line.OffsetY);
            const Screen threeThin = Snapshot();
            ClearViewPort();
            SetLineStyle(style, 0, ThickWidth);
            Line(line.X1, line.Y1, line.X2, line.Y2);
            EXPECT_TRUE(ScreenIs(threeThin));
        }
    }
}

TEST_F(LinesTest, LinesAreClippedToTheScreen) {
    SetColor(1);
    Line(-10, 100, 400, 100);
    Line(-30000, 5, 30000, 5);
    Line(150, -50, 150, -1);  // wholly above
    EXPECT_TRUE(ScreenIs([](int x, int y) { return (x >= 0 && (y == 100 || y == 5)) ? 1 : 0; }));
}

TEST_F(LinesTest, RectangleCornersInAnyOrderGiveTheSameOutline) {
    SetLineStyle(DashedLn, 0, ThickWidth);
    SetColor(3);
    Rectangle(20, 30, 120, 90);
    const Screen expected = Snapshot();
    for (const Area corners : {Area{120, 90, 20, 30}, Area{120, 30, 20, 90}, Area{20, 90, 120, 30}}) {
        ClearViewPort();
        Rectangle(corners.Left, corners.Top, corners.Right, corners.Bottom);
        EXPECT_TRUE(ScreenIs(expected));
    }
}

TEST_F(LinesTest, InvalidLineStyleChangesNothing) {
    SetLineStyle(DottedLn, 0, ThickWidth);
    ASSERT_EQ(GraphResult(), grOk);
    const DrawingState before = Graphics().Drawing;
    for (const auto& [style, thickness] : std::vector<std::pair<int, int>>{{5, NormWidth}, {-1, NormWidth},
                                                                          {SolidLn, 2}, {SolidLn, 0}}) {
        SetLineStyle(style, 0, thickness);
        EXPECT_EQ(GraphResult(), grError) << style << " " << thickness;
        EXPECT_EQ(Graphics().Drawing, before);
    }
}

}  // namespace
