// SPDX-License-Identifier: MIT
#include <vector>

#include "support/graphics_fixture.h"

namespace {

using CircleTest = GraphicsTest;

// The four-connected regions of background on the screen: a closed outline
// without holes leaves exactly two, its inside and its outside.
int BackgroundRegions() {
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(ScreenWidth * ScreenHeight), 0);
    std::vector<std::pair<int, int>> todo;
    int regions = 0;
    for (int y0 = 0; y0 < ScreenHeight; ++y0)
        for (int x0 = 0; x0 < ScreenWidth; ++x0) {
            const auto start = static_cast<std::size_t>(y0 * ScreenWidth + x0);
            if (seen[start] || TheMachine().Pixel(x0, y0) != 0) continue;
            ++regions;
            seen[start] = 1;
            todo.push_back({x0, y0});
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                    if (nx < 0 || ny < 0 || nx >= ScreenWidth || ny >= ScreenHeight) continue;
                    const auto at = static_cast<std::size_t>(ny * ScreenWidth + nx);
                    if (seen[at] || TheMachine().Pixel(nx, ny) != 0) continue;
                    seen[at] = 1;
                    todo.push_back({nx, ny});
                }
            }
        }
    return regions;
}

struct ExtentCase {
    int X, Y, Radius, Thickness;
    int VerticalRadius;
    Area Extent;
};

// The vertical radius is five sixths of the horizontal one, rounded down:
// 40 is 33 down and 15 is 12, and 6 and 12, just short of a whole 5 and 10,
// are 4 and 9. The outline spans exactly that, and one pixel more on every
// side when thick.
TEST_F(CircleTest, OutlineSpansBothRadii) {
    const std::vector<ExtentCase> cases = {
        {160, 60, 40, NormWidth, 33, {120, 27, 200, 93}},
        {160, 50, 15, NormWidth, 12, {145, 38, 175, 62}},
        {160, 60, 40, ThickWidth, 33, {119, 26, 201, 94}},
        {160, 50, 15, ThickWidth, 12, {144, 37, 176, 63}},
        {160, 50, 6, NormWidth, 4, {154, 46, 166, 54}},
        {160, 50, 12, NormWidth, 9, {148, 41, 172, 59}},
        {160, 50, 12, ThickWidth, 9, {147, 40, 173, 60}},
    };
    for (const ExtentCase& circle : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << circle.Radius << " thickness " << circle.Thickness);
        ClearViewPort();
        SetColor(2);
        SetLineStyle(SolidLn, 0, circle.Thickness);
        Circle(circle.X, circle.Y, circle.Radius);
        Area drawn{ScreenWidth, ScreenHeight, -1, -1};
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                const int color = TheMachine().Pixel(x, y);
                if (color == 0) continue;
                ASSERT_EQ(color, 2);
                drawn = {std::min(drawn.Left, x), std::min(drawn.Top, y), std::max(drawn.Right, x),
                         std::max(drawn.Bottom, y)};
            }
        EXPECT_EQ(drawn.Left, circle.Extent.Left);
        EXPECT_EQ(drawn.Top, circle.Extent.Top);
        EXPECT_EQ(drawn.Right, circle.Extent.Right);
        EXPECT_EQ(drawn.Bottom, circle.Extent.Bottom);
        // The ends of the axes: one pixel thin, or three across the outline.
        const int ry = circle.VerticalRadius;
        const int half = circle.Thickness == ThickWidth ? 1 : 0;
        for (int d = -half - 1; d <= half + 1; ++d) {
            const int want = (d >= -half && d <= half) ? 2 : 0;
            EXPECT_EQ(GetPixel(circle.X, circle.Y - ry + d), want) << "top " << d;
            EXPECT_EQ(GetPixel(circle.X, circle.Y + ry + d), want) << "bottom " << d;
            EXPECT_EQ(GetPixel(circle.X - circle.Radius + d, circle.Y), want) << "left " << d;
            EXPECT_EQ(GetPixel(circle.X + circle.Radius + d, circle.Y), want) << "right " << d;
        }
    }
}

// A flood fill relies on the outline being closed, thin or thick, and a
// thick band must have no holes of background in it.
TEST_F(CircleTest, OutlinesAreClosedSymmetricAndWithoutHoles) {
    for (const int thickness : {NormWidth, ThickWidth}) {
        for (const int radius : {3, 5, 8, 12, 15, 24, 40, 61, 95}) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << " thickness " << thickness);
            ClearViewPort();
            SetColor(1);
            SetLineStyle(SolidLn, 0, thickness);
            Circle(160, 100, radius);
            EXPECT_EQ(BackgroundRegions(), 2);
            for (int y = 0; y < ScreenHeight; ++y)
                for (int x = 1; x < ScreenWidth; ++x) {
                    const int color = TheMachine().Pixel(x, y);
                    ASSERT_EQ(color, GetPixel(320 - x, y)) << "left-right at " << x << "," << y;
                    ASSERT_EQ(color, GetPixel(x, 200 - y)) << "up-down at " << x << "," << y;
                }
        }
    }
}

TEST_F(CircleTest, LineStyleDoesNotApply) {
    SetColor(3);
    for (const int thickness : {NormWidth, ThickWidth}) {
        ClearViewPort();
        SetLineStyle(SolidLn, 0, thickness);
        Circle(100, 100, 30);
        const Screen solid = Snapshot();
        ClearViewPort();
        SetLineStyle(DottedLn, 0, thickness);
        Circle(100, 100, 30);
        EXPECT_TRUE(ScreenIs(solid)) << "thickness " << thickness;
    }
}

// An outline whose outermost pixel lands just on the screen's first or last
// column or row is drawn there: only an outline wholly beside the screen
// may be left out. A thick one reaches a pixel further than a thin one.
TEST_F(CircleTest, AnOutlineJustTouchingAnEdgeShowsThere) {
    constexpr int Radius = 40;
    constexpr int Down = 33;  // the vertical radius of 40
    struct EdgeCase {
        const char* Edge;
        int X, Y;          // the centre, beside the screen
        int Thickness;
        int ShownX, ShownY;  // the end of its axis, on the edge
    };
    std::vector<EdgeCase> edges;
    for (const int thickness : {NormWidth, ThickWidth}) {
        const int reach = thickness == ThickWidth ? 1 : 0;
        edges.push_back({"left", -Radius - reach, 100, thickness, 0, 100});
        edges.push_back({"right", ScreenWidth - 1 + Radius + reach, 100, thickness, ScreenWidth - 1, 100});
        edges.push_back({"top", 160, -Down - reach, thickness, 160, 0});
        edges.push_back({"bottom", 160, ScreenHeight - 1 + Down + reach, thickness, 160, ScreenHeight - 1});
    }
    for (const EdgeCase& c : edges) {
        SCOPED_TRACE(testing::Message() << c.Edge << " edge, thickness " << c.Thickness);
        ClearViewPort();
        SetColor(2);
        SetLineStyle(SolidLn, 0, c.Thickness);
        Circle(c.X, c.Y, Radius);
        EXPECT_EQ(GetPixel(c.ShownX, c.ShownY), 2);
        // Nothing of it further in than that column or row.
        const bool column = c.X < 0 || c.X >= ScreenWidth;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                if (TheMachine().Pixel(x, y) == 0) continue;
                ASSERT_EQ(column ? x : y, column ? c.ShownX : c.ShownY) << "drawn at " << x << "," << y;
            }
    }
}

TEST_F(CircleTest, ClippedAtTheEdgesAndDegenerateRadii) {
    SetColor(3);
    Circle(0, 0, 20);  // only the lower right quarter shows
    EXPECT_EQ(GetPixel(20, 0), 3);
    EXPECT_EQ(GetPixel(0, 16), 3);
    Circle(1000, 1000, 5);  // wholly off the screen
    Circle(50, 150, 0);     // a single pixel
    EXPECT_EQ(GetPixel(50, 150), 3);
    EXPECT_EQ(GetPixel(51, 150), 0);
    Circle(50, 150, -4);
    EXPECT_EQ(GraphResult(), grError);
}

}  // namespace
