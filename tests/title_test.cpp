// SPDX-License-Identifier: MIT
// The title screen and the two sprites captured from it.

#include <set>
#include <utility>

#include "support/game_fixture.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOfColour(int colour, int top, int bottom) {
    PixelSet pixels;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (GetPixel(x, y) == colour) pixels.insert({x, y});
    return pixels;
}

int ImagePixel(const Image& image, int x, int y) {
    return image.Pixels[static_cast<std::size_t>(y * image.Width + x)];
}

}  // namespace

using TitleScreen = GameTest;

TEST_F(TitleScreen, BandBetweenTheFramesIsWhiteAndTheInsideStaysBlack) {
    StartAsAfterTitle();
    struct Cell { int X, Y, Colour; };
    const Cell cells[] = {
        {1, 1, 2},   {319, 199, 2}, {5, 5, 2},   {315, 195, 2},   // the frames
        {3, 3, 3},   {2, 100, 3},   {160, 197, 3}, {317, 50, 3},  // the band
        {0, 0, 0},   {10, 10, 0},   {300, 100, 0},                // outside and inside
    };
    for (const Cell& cell : cells) EXPECT_EQ(GetPixel(cell.X, cell.Y), cell.Colour) << cell.X << "," << cell.Y;
}

TEST_F(TitleScreen, SecondTitleLiesOneRightAndOneDownOverTheFirst) {
    RegisterGraphics();
    // The title alone, as the first drawing of it leaves it.
    InitGraph(CGA, CGAC1, "");
    SetTextStyle(SansSerifFont, HorizDir, 4);
    SetColor(1);
    const int x = 160 - TextWidth("Zub-Zab") / 2;
    OutTextXY(x, 20, "Zub-Zab");
    const PixelSet first = PixelsOfColour(1, 0, 100);
    ASSERT_GT(first.size(), 100u);

    DrawTitleScreen();
    PixelSet second;
    for (auto [px, py] : first) second.insert({px + 1, py + 1});
    for (auto [px, py] : second) EXPECT_EQ(GetPixel(px, py), 2) << px << "," << py;
    for (auto pixel : first)
        if (!second.contains(pixel)) {
            EXPECT_EQ(GetPixel(pixel.first, pixel.second), 1) << pixel.first << "," << pixel.second;
        }
}

TEST_F(TitleScreen, BallSpriteIsFourPixelsOfColourOneInABlackMargin) {
    StartAsAfterTitle();
    const Image& ball = Game.BallSprite;
    ASSERT_EQ(ball.Width, 4);
    ASSERT_EQ(ball.Height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool centre = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(ImagePixel(ball, x, y), centre ? 1 : 0) << x << "," << y;
        }
}

TEST_F(TitleScreen, PaddleSpriteIsTheTriangleWithBlackSideColumns) {
    StartAsAfterTitle();
    const Image& paddle = Game.PaddleSprite;
    ASSERT_EQ(paddle.Width, 23);
    ASSERT_EQ(paddle.Height, 7);
    for (int y = 0; y < 7; ++y) {
        EXPECT_EQ(ImagePixel(paddle, 0, y), 0);
        EXPECT_EQ(ImagePixel(paddle, 22, y), 0);
    }
    // Apex at image column 11 of the top row, nothing else on that row.
    for (int x = 0; x < 23; ++x) EXPECT_EQ(ImagePixel(paddle, x, 0), x == 11 ? 2 : 0) << "top row, column " << x;
    // The base: colour 2 along the bottom row over image columns 1..21.
    for (int x = 1; x <= 21; ++x) EXPECT_EQ(ImagePixel(paddle, x, 6), 2) << "base, column " << x;
    // Inside, the checkerboard: colour 3 where screen column plus row is
    // even, black where odd; and nothing else, so no dash of the lines
    // drawn after the capture is in the image.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 23; ++x) {
            const int colour = ImagePixel(paddle, x, y);
            if (colour == 3) {
                EXPECT_EQ((149 + x + 130 + y) % 2, 0) << x << "," << y;
            }
            EXPECT_NE(colour, 1) << x << "," << y;
        }
    EXPECT_EQ(ImagePixel(paddle, 11, 4), 3);  // screen (160, 134)
    EXPECT_EQ(ImagePixel(paddle, 11, 3), 0);  // screen (160, 133)
    EXPECT_EQ(ImagePixel(paddle, 2, 2), 0) << "outside the slopes is black";
}

TEST_F(TitleScreen, DashedLinesAreOnTheScreenButInNeitherImage) {
    StartAsAfterTitle();
    EXPECT_EQ(GetPixel(130, 104), 3) << "first dash starts at its end point";
    EXPECT_EQ(GetPixel(162, 128), 3);
    for (std::uint8_t colour : Game.BallSprite.Pixels) EXPECT_NE(colour, 3);
}

TEST_F(TitleScreen, LeavesTheDrawingStateThatLaterScreensUse) {
    StartAsAfterTitle();
    const DrawingState& state = Graphics().Drawing;
    EXPECT_EQ(state.Font, SmallFont);
    EXPECT_EQ(state.Direction, HorizDir);
    EXPECT_EQ(state.CharSize, 4);
    EXPECT_EQ(state.FillPattern, UserFill);
    EXPECT_EQ(state.FillColor, 3);
    EXPECT_EQ(state.FillBytes, Checkerboard);
    EXPECT_EQ(state.LineStyle, SolidLn);
    EXPECT_EQ(state.Thickness, ThickWidth);
    EXPECT_EQ(state.Color, 3);
    EXPECT_EQ(TheMachine().Speaker, SpeakerState{});
}

TEST_F(TitleScreen, TenthTitleScreenIsIdenticalToTheFirst) {
    StartAsAfterTitle();
    const auto screen = TheMachine().Pixels;
    const Image ball = Game.BallSprite;
    const Image paddle = Game.PaddleSprite;

    for (int pass = 2; pass <= 10; ++pass) {
        // Whatever the pass before left: another drawing state, other pixels.
        SetLineStyle(DottedLn, 0, NormWidth);
        SetFillStyle(BkSlashFill, 2);
        SetTextStyle(DefaultFont, HorizDir, 10);
        Bar(0, 0, 319, 199);
        DrawTitleScreen();
    }
    EXPECT_EQ(TheMachine().Pixels, screen);
    EXPECT_EQ(Game.BallSprite, ball);
    EXPECT_EQ(Game.PaddleSprite, paddle);
}
