// SPDX-License-Identifier: MIT
#include <functional>
#include <vector>

#include "support/fill_patterns.h"
#include "support/graphics_fixture.h"

namespace {

using FillTest = GraphicsTest;

constexpr FillPatternType Checkerboard{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// The pixels four-connected to the seed without the border colour, found
// pixel by pixel on the screen as it is now.
std::vector<bool> Reachable(int seedX, int seedY, int border) {
    std::vector<bool> inside(static_cast<std::size_t>(ScreenWidth * ScreenHeight), false);
    std::vector<std::pair<int, int>> todo{{seedX, seedY}};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) continue;
        const auto at = static_cast<std::size_t>(y * ScreenWidth + x);
        if (inside[at] || TheMachine().Pixel(x, y) == border) continue;
        inside[at] = true;
        todo.insert(todo.end(), {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}});
    }
    return inside;
}

struct PatternCase {
    const char* Name;
    std::function<void()> Select;
    std::function<int(int, int)> Expected;
};

// Bars over the whole screen show the pattern anchored to the screen; a 0
// bit paints colour 0 over what was there. The bytes of the two patterns
// the levels use are written out here, as the facts they are.
TEST_F(FillTest, BarPaintsThePatternAnchoredToTheScreen) {
    const FillPatternType bkSlash{0x0F, 0x87, 0xC3, 0xE1, 0xF0, 0x78, 0x3C, 0x1E};
    const FillPatternType closeDot{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};
    const std::vector<PatternCase> cases = {
        {"empty", [] { SetFillStyle(EmptyFill, 2); }, [](int, int) { return 0; }},
        {"solid", [] { SetFillStyle(SolidFill, 2); }, [](int, int) { return 2; }},
        {"back slash", [] { SetFillStyle(BkSlashFill, 2); },
         [&](int x, int y) { return PatternColour(bkSlash, 2, x, y); }},
        {"close dots", [] { SetFillStyle(CloseDotFill, 1); },
         [&](int x, int y) { return PatternColour(closeDot, 1, x, y); }},
        {"checkerboard", [] { SetFillPattern(Checkerboard, 3); },
         [](int x, int y) { return (x + y) % 2 == 0 ? 3 : 0; }},
    };
    for (const PatternCase& pattern : cases) {
        SCOPED_TRACE(pattern.Name);
        FillScreen(1);
        pattern.Select();
        ASSERT_EQ(GraphResult(), grOk);
        Bar(0, 0, 319, 199);
        EXPECT_TRUE(ScreenIs(pattern.Expected));
    }
}

TEST_F(FillTest, PredefinedPatternsAreAllDifferent) {
    std::vector<Image> tiles;
    for (int pattern = EmptyFill; pattern <= CloseDotFill; ++pattern) {
        SetFillStyle(pattern, 3);
        Bar(0, 0, 7, 7);
        Image tile;
        GetImage(0, 0, 7, 7, tile);
        for (const Image& other : tiles) EXPECT_NE(tile, other) << "pattern " << pattern;
        tiles.push_back(tile);
    }
}

struct BarCase {
    int X1, Y1, X2, Y2;
    Area Filled;
};

TEST_F(FillTest, BarTakesCornersInAnyOrderAndIsClipped) {
    const std::vector<BarCase> cases = {
        {320, 90, 240, 100, {240, 90, 319, 100}},
        {314, 90, 280, 70, {280, 70, 314, 90}},
        {1, 30, 320, 60, {1, 30, 319, 60}},
        {-5, 195, 3, 250, {0, 195, 3, 199}},
        {50, 50, 50, 50, {50, 50, 50, 50}},
    };
    SetFillStyle(SolidFill, 2);
    for (const BarCase& bar : cases) {
        SCOPED_TRACE(testing::Message() << bar.X1 << "," << bar.Y1 << " " << bar.X2 << "," << bar.Y2);
        ClearViewPort();
        Bar(bar.X1, bar.Y1, bar.X2, bar.Y2);
        EXPECT_TRUE(ScreenIs([&](int x, int y) { return bar.Filled.Holds(x, y) ? 2 : 0; }));
    }
}

TEST_F(FillTest, InvalidFillStyleChangesNothing) {
    SetFillPattern(Checkerboard, 3);
    const DrawingState before = Graphics().Drawing;
    for (const auto& [pattern, color] : std::vector<std::pair<int, int>>{{UserFill, 2}, {13, 2}, {-1, 2}, {SolidFill, 4}}) {
        SetFillStyle(pattern, color);
        EXPECT_EQ(GraphResult(), grError) << pattern << " " << color;
        EXPECT_EQ(Graphics().Drawing, before);
    }
    SetFillPattern(Checkerboard, -1);
    EXPECT_EQ(GraphResult(), grError);
    EXPECT_EQ(Graphics().Drawing, before);
}

struct FloodCase {
    const char* Name;
    std::function<void()> Draw;  // the outline, and the fill style
    int SeedX, SeedY, Border;
    const FillPatternType* Pattern;
    int FillColor;
};

// The fill reaches exactly the pixels connected to the seed without the
// border colour, paints them with the pattern (its 0 bits too) and leaves
// every other pixel as it was.
TEST_F(FillTest, FloodFillPaintsExactlyTheConnectedArea) {
    static const FillPatternType& bkSlash = PredefinedFillPattern(BkSlashFill);
    static const FillPatternType& solid = PredefinedFillPattern(SolidFill);
    const std::vector<FloodCase> cases = {
        {"checkered disc",
         [] {
             SetLineStyle(SolidLn, 0, ThickWidth);
             SetColor(2);
             Circle(160, 60, 40);
             SetFillPattern(Checkerboard, 3);
         },
         160, 61, 2, &Checkerboard, 3},
        // The seed lies on a line of another colour, which is filled through.
        {"hatched disc on a floor",
         [] {
             SetLineStyle(SolidLn, 0, ThickWidth);
             SetColor(1);
             Line(130, 6, 130, 50);
             Line(130, 50, 190, 50);
             Line(190, 50, 190, 6);
             SetColor(2);
             Circle(160, 50, 15);
             SetFillStyle(BkSlashFill, 2);
         },
         160, 50, 2, &bkSlash, 2},
        // Teeth from above and below: the fill has to wind up and down.
        {"comb",
         [] {
             SetColor(1);
             Rectangle(20, 100, 200, 180);
             for (int x = 30; x < 200; x += 20) Line(x, 100, x, 160);
             for (int x = 40; x < 200; x += 20) Line(x, 120, x, 180);
             Line(150, 140, 190, 140);
             SetFillPattern(Checkerboard, 2);
         },
         25, 170, 1, &Checkerboard, 2},
        // Filling in the border colour itself, then in the background.
        {"solid in the border colour",
         [] {
             SetColor(1);
             Rectangle(10, 10, 60, 40);
             Line(10, 25, 60, 25);
             SetFillStyle(SolidFill, 1);
         },
         30, 20, 1, &solid, 1},
        {"background over a drawing",
         [] {
             FillScreen(3);
             SetColor(2);
             Circle(100, 100, 30);
             SetColor(1);
             Line(90, 100, 110, 100);
             SetFillStyle(SolidFill, 0);
         },
         100, 90, 2, &solid, 0},
        // Strips that the screen's edges bound: the fill runs to the last
        // column and row on each side.
        {"strip at the right edge",
         [] {
             SetColor(2);
             Line(300, 0, 300, 199);
             SetFillStyle(SolidFill, 1);
         },
         310, 100, 2, &solid, 1},
        {"strip at the left edge",
         [] {
             SetColor(2);
             Line(20, 0, 20, 199);
             Line(0, 0, 20, 0);
             SetFillStyle(SolidFill, 3);
         },
         10, 100, 2, &solid, 3},
    };
    for (const FloodCase& fill : cases) {
        SCOPED_TRACE(fill.Name);
        ClearViewPort();
        fill.Draw();
        const Screen before = Snapshot();
        const std::vector<bool> inside = Reachable(fill.SeedX, fill.SeedY, fill.Border);
        int area = 0;
        for (const bool in : inside) area += in ? 1 : 0;
        ASSERT_GT(area, 100);
        ASSERT_FALSE(inside[0]) << "the outline must enclose the seed";
        FloodFill(fill.SeedX, fill.SeedY, fill.Border);
        EXPECT_TRUE(ScreenIs([&](int x, int y) {
            const auto at = static_cast<std::size_t>(y * ScreenWidth + x);
            return inside[at] ? PatternColour(*fill.Pattern, fill.FillColor, x, y) : before[at];
        }));
    }
}

TEST_F(FillTest, LevelFloorIsReplacedInsideTheDiscOnly) {
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(1);
    Line(130, 50, 190, 50);
    SetColor(2);
    Circle(160, 50, 15);
    SetFillStyle(BkSlashFill, 2);
    FloodFill(160, 50, 2);
    for (int y = 49; y <= 51; ++y) {
        EXPECT_EQ(GetPixel(135, y), 1);
        EXPECT_EQ(GetPixel(185, y), 1);
        for (int x = 150; x <= 170; ++x) EXPECT_NE(GetPixel(x, y), 1) << x << "," << y;
    }
}

TEST_F(FillTest, NothingIsFilledFromABorderPixelOrOffTheScreen) {
    SetColor(2);
    Circle(160, 100, 30);
    SetFillStyle(SolidFill, 3);
    const Screen before = Snapshot();
    FloodFill(160 + 30, 100, 2);  // on the outline
    FloodFill(-1, 100, 2);
    FloodFill(160, 200, 2);
    EXPECT_TRUE(ScreenIs(before));
}

}  // namespace
