// SPDX-License-Identifier: MIT
#include <vector>

#include "support/graphics_fixture.h"

namespace {

using ImageTest = GraphicsTest;

// Something in every colour, so that a copy can't match by chance.
void DrawScene() {
    // The colour steps by 3 modulo 4 along a row and down a column (row 0 starts 0, 3, 2, 1), so a
    // copy that is one column or one row off differs in every pixel.
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) TheMachine().Pixel(x, y) = static_cast<std::uint8_t>((x * 7 + y * 3) % 4);
}

// Widths of the ball, the paddle, and rows shorter and longer than those.
TEST_F(ImageTest, CapturedRectangleIsRestoredExactly) {
    const std::vector<Area> rectangles = {
        {32, 16, 10, 10},  // corners reversed: the paddle's 23 x 7
        {50, 60, 53, 63},  // the ball's 4 x 4
        {100, 20, 111, 25},
        {7, 150, 22, 152},
        {0, 100, 319, 140},
    };
    for (const Area& corners : rectangles) {
        SCOPED_TRACE(testing::Message() << corners.Left << "," << corners.Top);
        DrawScene();
        const Screen original = Snapshot();
        // GetImage takes the corners in either order, while the checks below need them sorted:
        // 32,16,10,10 becomes 10,10,32,16, which is 23 wide and 7 high because both ends count.
        const Area area{std::min(corners.Left, corners.Right), std::min(corners.Top, corners.Bottom),
                        std::max(corners.Left, corners.Right), std::max(corners.Top, corners.Bottom)};
        Image sprite;
        GetImage(corners.Left, corners.Top, corners.Right, corners.Bottom, sprite);
        ASSERT_EQ(sprite.Width, area.Right - area.Left + 1);
        ASSERT_EQ(sprite.Height, area.Bottom - area.Top + 1);
        SetFillStyle(SolidFill, 0);  // colour 0 too must be copied back
        Bar(area.Left, area.Top, area.Right, area.Bottom);
        SetFillStyle(SolidFill, 3);  // and the frame around must stay as it is
        // For the rectangle as wide as the screen, both side bars lie wholly off it, at columns -3
        // to -1 and 320 to 322.
        Bar(area.Left - 3, area.Top - 3, area.Left - 1, area.Bottom + 3);
        Bar(area.Right + 1, area.Top - 3, area.Right + 3, area.Bottom + 3);
        Bar(area.Left, area.Bottom + 1, area.Right, area.Bottom + 3);
        // Taken after the wipe and the frame but before PutImage, this is what must remain outside
        // the rectangle; inside it the scene from before the wipe must return.
        const Screen around = Snapshot();
        PutImage(area.Left, area.Top, sprite, CopyPut);
        EXPECT_TRUE(ScreenIs([&](int x, int y) {
            const auto at = static_cast<std::size_t>(y * ScreenWidth + x);
            return area.Holds(x, y) ? original[at] : around[at];
        }));
    }
}

TEST_F(ImageTest, CaptureOffTheScreenReadsBackground) {
    FillScreen(3);
    Image corner;
    // Columns 318 to 321 and rows 198 to 201 keep their full 4 x 4 size, though only the first two
    // of each are on the screen.
    GetImage(318, 198, 321, 201, corner);
    ASSERT_EQ(corner.Width, 4);
    ASSERT_EQ(corner.Height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(corner.Pixels[static_cast<std::size_t>(y * 4 + x)], (x < 2 && y < 2) ? 3 : 0) << x << "," << y;
}

struct ClipCase {
    int X, Y;
    Area Visible;
};

TEST_F(ImageTest, PutImageIsClippedAtEveryEdge) {
    Image block{4, 3, std::vector<std::uint8_t>(12, 2)};
    // The odd pixel shows which part of the image was drawn: at -2,-1 it is cut off, so a 1 at the
    // screen's corner would mean that clipping had moved the source along.
    block.Pixels[0] = 1;  // its top-left pixel
    // At -2,-1 the block covers columns -2 to 1 and rows -1 to 1, which leaves 0 to 1 of both. At
    // -10 it ends at column -7, hence the empty area with its right edge before its left.
    const std::vector<ClipCase> cases = {
        {-2, -1, {0, 0, 1, 1}},
        {318, 198, {318, 198, 319, 199}},
        {-10, 50, {0, 0, -1, -1}},
        {100, 199, {100, 199, 103, 199}},
    };
    for (const ClipCase& place : cases) {
        SCOPED_TRACE(testing::Message() << place.X << "," << place.Y);
        ClearViewPort();
        PutImage(place.X, place.Y, block, CopyPut);
        EXPECT_TRUE(ScreenIs([&](int x, int y) {
            if (!place.Visible.Holds(x, y)) return 0;
            return (x == place.X && y == place.Y) ? 1 : 2;
        }));
    }
}

TEST_F(ImageTest, XorTwiceRestores) {
    DrawScene();
    const Screen original = Snapshot();
    Image sprite;
    GetImage(100, 100, 120, 110, sprite);
    PutImage(5, 7, sprite, XorPut);
    // Without this check the test would also pass if neither PutImage drew anything.
    EXPECT_FALSE(ScreenIs(original));
    PutImage(5, 7, sprite, XorPut);
    EXPECT_TRUE(ScreenIs(original));
}

TEST_F(ImageTest, MalformedImageOrModeDrawsNothing) {
    const Screen before = Snapshot();
    // A 3 x 3 image needs nine pixels and this one has eight; the next call has all nine, so that
    // only its mode can be refused.
    PutImage(10, 10, Image{3, 3, std::vector<std::uint8_t>(8, 3)}, CopyPut);
    EXPECT_EQ(GraphResult(), grError);
    PutImage(10, 10, Image{3, 3, std::vector<std::uint8_t>(9, 3)}, 7);
    EXPECT_EQ(GraphResult(), grError);
    EXPECT_TRUE(ScreenIs(before));
}

TEST_F(ImageTest, PixelsOffTheScreenReadAsBackground) {
    FillScreen(3);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {-5000, 99999}})
        EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
    EXPECT_EQ(GetPixel(319, 199), 3);
    // In a row-by-row buffer 5 * 320 + 320 is the index of 0,6, and 5 * 320 - 1 that of 319,4, so
    // those are the two pixels checked below.
    PutPixel(320, 5, 1);  // clipped, not wrapped to the next row
    PutPixel(-1, 5, 1);
    EXPECT_EQ(GetPixel(0, 6), 3);
    EXPECT_EQ(GetPixel(319, 4), 3);
    PutPixel(7, 8, 2);
    EXPECT_EQ(GetPixel(7, 8), 2);
}

}  // namespace
