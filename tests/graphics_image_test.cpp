#include <vector>

#include "tests/graphics_fixture.h"

namespace {

using ImageTest = GraphicsTest;

// Something in every colour, so that a copy can't match by chance.
void DrawScene() {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) TheMachine().Pixel(x, y) = static_cast<std::uint8_t>((x * 7 + y * 3) % 4);
}

TEST_F(ImageTest, CapturedRectangleIsRestoredExactly) {
    DrawScene();
    const Screen original = Snapshot();
    Image sprite;
    GetImage(32, 16, 10, 10, sprite);  // corners reversed
    ASSERT_EQ(sprite.Width, 23);
    ASSERT_EQ(sprite.Height, 7);
    SetFillStyle(SolidFill, 0);
    Bar(10, 10, 32, 16);  // colour 0 too must be copied back
    SetFillStyle(SolidFill, 3);
    Bar(0, 0, 9, 9);
    Bar(33, 17, 40, 20);
    PutImage(10, 10, sprite, CopyPut);
    EXPECT_TRUE(ScreenIs([&](int x, int y) {
        if (Area{0, 0, 9, 9}.Holds(x, y) || Area{33, 17, 40, 20}.Holds(x, y)) return 3;
        return static_cast<int>(original[static_cast<std::size_t>(y * ScreenWidth + x)]);
    }));
}

TEST_F(ImageTest, CaptureOffTheScreenReadsBackground) {
    FillScreen(3);
    Image corner;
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
    block.Pixels[0] = 1;  // its top-left pixel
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
    EXPECT_FALSE(ScreenIs(original));
    PutImage(5, 7, sprite, XorPut);
    EXPECT_TRUE(ScreenIs(original));
}

TEST_F(ImageTest, MalformedImageOrModeDrawsNothing) {
    const Screen before = Snapshot();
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
    PutPixel(320, 5, 1);  // clipped, not wrapped to the next row
    PutPixel(-1, 5, 1);
    EXPECT_EQ(GetPixel(0, 6), 3);
    EXPECT_EQ(GetPixel(319, 4), 3);
    PutPixel(7, 8, 2);
    EXPECT_EQ(GetPixel(7, 8), 2);
}

}  // namespace
