// SPDX-License-Identifier: MIT
// The PNG writer: what it writes reads back, through zlib's inflate, to the
// very pixels it was given, and the game's flat pictures come out far
// smaller than their pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/png.h"
#include "support/png_reader.h"

namespace {

struct PictureCase {
    const char* Name;
    RgbPicture Picture;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.Name; }

// Colour numbers 0..3 drawn in the CGA palette's first set.
RgbPicture Drawn(int width, int height, int (*colourAt)(int x, int y)) {
    static constexpr std::uint8_t Palette[4][3] = {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
    RgbPicture picture{.Width = width, .Height = height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* rgb = Palette[colourAt(x, y)];
            picture.Rgb.insert(picture.Rgb.end(), rgb, rgb + 3);
        }
    }
    return picture;
}

// A screen of the game's kind: a frame, a wall of bricks, a ball.
int ScreenColour(int x, int y) {
    if (x < 2 || x >= 318 || y < 2 || y >= 198) return 2;
    if (y >= 20 && y < 40) return (x / 16 + y / 8) % 2 == 0 ? 1 : 3;
    if ((x - 160) * (x - 160) + (y - 120) * (y - 120) < 16) return 3;
    return 0;
}

// Every byte of it from a fixed generator: nothing for deflate to find.
RgbPicture Noise(int width, int height) {
    RgbPicture picture{.Width = width, .Height = height};
    std::uint32_t state = 12345;
    for (int i = 0; i < width * height * 3; ++i) {
        state = state * 1103515245u + 12345u;
        picture.Rgb.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    return picture;
}

std::vector<PictureCase> PictureCases() {
    return {
        {"OnePixel", Drawn(1, 1, [](int, int) { return 2; })},
        {"GameScreen", Drawn(320, 200, ScreenColour)},
        // Rows of 90,000 bytes, longer than deflate's window of 32 KB.
        {"RowsLongerThanABlock", Drawn(30000, 2, [](int x, int y) { return (x / 7 + y) % 4; })},
        {"Noise", Noise(64, 48)},
    };
}

class PngRoundTrip : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PngRoundTrip, ReadsBackToTheSamePixels) {
    const RgbPicture& picture = GetParam().Picture;
    const std::vector<std::uint8_t> bytes = EncodePng(picture);
    std::string fault;
    const auto png = ReadPng(bytes, fault);
    ASSERT_TRUE(png) << fault;
    EXPECT_EQ(png->Width, picture.Width);
    EXPECT_EQ(png->Height, picture.Height);
    EXPECT_EQ(png->Depth, 8);
    EXPECT_EQ(png->ColourType, 2);
    const auto pixels = PixelsOf(*png, fault);
    ASSERT_TRUE(pixels) << fault;
    EXPECT_TRUE(pixels->Rgb == picture.Rgb) << "the pixels read back differ from those written";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngRoundTrip, ::testing::ValuesIn(PictureCases()),
                         [](const auto& param) { return std::string(param.param.Name); });

// Stored deflate blocks would make the file larger than its pixels.
TEST(PngWriter, CompressesAGameScreen) {
    const RgbPicture picture = Drawn(320, 200, ScreenColour);
    const std::size_t pixels = picture.Rgb.size();
    const std::size_t bytes = EncodePng(picture).size();
    EXPECT_LT(bytes * 20, pixels) << bytes << " bytes for " << pixels << " bytes of pixels";
}

}  // namespace
