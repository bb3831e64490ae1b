// SPDX-License-Identifier: MIT
// The 8x8 font on the graphics screen: each bit a size x size block, the
// cell 8 x size wide, only the glyph's pixels painted.

#include <array>
#include <string>

#include "services/builtin_assets.h"
#include "support/text_fixture.h"

namespace {

using GlyphRows = std::array<std::uint8_t, 8>;

// The glyphs the levels are built from, as the game's layouts depend on.
constexpr GlyphRows Z{0xfe, 0x0c, 0x18, 0x30, 0x60, 0xc0, 0xfe, 0x00};
constexpr GlyphRows U{0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0xc6, 0x7c, 0x00};
constexpr GlyphRows B{0xfc, 0xc6, 0xc6, 0xfc, 0xc6, 0xc6, 0xfc, 0x00};
constexpr GlyphRows A{0x38, 0x6c, 0xc6, 0xc6, 0xfe, 0xc6, 0xc6, 0x00};

// Every pixel of a size-`size` cell at (left, top) against the bits of `rows`.
::testing::AssertionResult CellShows(int left, int top, int size, const GlyphRows& rows, int ink, int paper) {
    for (int y = 0; y < 8 * size; ++y)
        for (int x = 0; x < 8 * size; ++x) {
            const bool bit = (rows[static_cast<std::size_t>(y / size)] >> (7 - x / size)) & 1u;
            const int got = TheMachine().Pixel(left + x, top + y);
            if (got != (bit ? ink : paper)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << left + x << "," << top + y << ") is " << got << ", glyph row " << y / size
                       << " bit " << 7 - x / size << " wants " << (bit ? ink : paper);
            }
        }
    return ::testing::AssertionSuccess();
}

TEST(BitmapFontData, HoldsTheFixedLetters) {
    const BitmapFont& font = TheBitmapFont();
    EXPECT_EQ(font.Glyph('Z'), Z);
    EXPECT_EQ(font.Glyph('U'), U);
    EXPECT_EQ(font.Glyph('B'), B);
    EXPECT_EQ(font.Glyph('A'), A);
    EXPECT_EQ(font.Glyph(' '), GlyphRows{});
    EXPECT_EQ(font.Glyph(127), GlyphRows{}) << "characters outside 32..126 are blank";
    EXPECT_EQ(font.Glyph(200), GlyphRows{});
    // Every other printable character has ink of its own.
    for (int c = 33; c <= 126; ++c) EXPECT_NE(font.Glyph(static_cast<unsigned char>(c)), GlyphRows{}) << c;
}

using BitmapTextTest = TextTest;

TEST_F(BitmapTextTest, LevelSixWordAtSizeTenCoversItsCellsExactly) {
    SetTextStyle(DefaultFont, HorizDir, 10);
    EXPECT_EQ(TextWidth("ZUB"), 240);
    EXPECT_EQ(TextHeight("ZUB"), 80);
    ASSERT_EQ(CentreX("ZUB"), 40);
    SetColor(1);
    OutTextXY(CentreX("ZUB"), 30, "ZUB");

    // The three cells cover columns 40..279 and rows 30..109; each shows its
    // glyph pixel for pixel, and nothing outside them is touched.
    const InkBox ink = InkOnScreen();
    EXPECT_EQ(ink.Left, 40);
    EXPECT_EQ(ink.Top, 30);
    EXPECT_LE(ink.Right, 279);
    EXPECT_LE(ink.Bottom, 109);
    EXPECT_TRUE(CellShows(40, 30, 10, Z, 1, 0));
    EXPECT_TRUE(CellShows(120, 30, 10, U, 1, 0));
    EXPECT_TRUE(CellShows(200, 30, 10, B, 1, 0));
}

TEST_F(BitmapTextTest, LevelSevenWord) {
    SetTextStyle(DefaultFont, HorizDir, 10);
    SetColor(1);
    OutTextXY(CentreX("ZAB"), 30, "ZAB");
    EXPECT_TRUE(CellShows(40, 30, 10, Z, 1, 0));
    EXPECT_TRUE(CellShows(120, 30, 10, A, 1, 0));
    EXPECT_TRUE(CellShows(200, 30, 10, B, 1, 0));
}

TEST_F(BitmapTextTest, OnlyGlyphPixelsChangeAtEverySize) {
    for (const int size : {1, 2, 3, 10}) {
        FillScreen(2);
        SetTextStyle(DefaultFont, HorizDir, size);
        SetColor(3);
        OutTextXY(5, 7, "ZUB");
        EXPECT_TRUE(CellShows(5, 7, size, Z, 3, 2)) << "size " << size;
        EXPECT_TRUE(CellShows(5 + 8 * size, 7, size, U, 3, 2)) << "size " << size;
        EXPECT_TRUE(CellShows(5 + 16 * size, 7, size, B, 3, 2)) << "size " << size;
        // Beyond the three cells the screen is as it was.
        const Area cells{5, 7, 5 + 24 * size - 1, 7 + 8 * size - 1};
        EXPECT_TRUE(ScreenIs([&](int x, int y) { return cells.Holds(x, y) ? TheMachine().Pixel(x, y) : 2; }));
    }
}

TEST_F(BitmapTextTest, ColourZeroCutsIntoWhatIsThere) {
    FillScreen(1);
    SetTextStyle(DefaultFont, HorizDir, 2);
    SetColor(0);
    OutTextXY(100, 100, "A");
    EXPECT_TRUE(CellShows(100, 100, 2, A, 0, 1));
}

// A text that runs off any edge shows exactly the part that is on the screen.
TEST_F(BitmapTextTest, ClipsAtEveryEdge) {
    SetTextStyle(DefaultFont, HorizDir, 10);
    SetColor(1);
    OutTextXY(40, 30, "ZUB");
    const Screen whole = Snapshot();
    struct Shift {
        int Dx, Dy;
    };
    for (const Shift shift : {Shift{-85, 0}, Shift{70, 0}, Shift{0, -60}, Shift{0, 150}, Shift{-100, 140}}) {
        ClearViewPort();
        OutTextXY(40 + shift.Dx, 30 + shift.Dy, "ZUB");
        EXPECT_TRUE(ScreenIs([&](int x, int y) {
            const int sx = x - shift.Dx;
            const int sy = y - shift.Dy;
            if (sx < 0 || sy < 0 || sx >= ScreenWidth || sy >= ScreenHeight) return 0;
            return static_cast<int>(whole[static_cast<std::size_t>(sy * ScreenWidth + sx)]);
        })) << "shifted by " << shift.Dx << "," << shift.Dy;
    }
}

TEST_F(BitmapTextTest, FarOffScreenDrawsNothingAndReportsNoChange) {
    SetTextStyle(DefaultFont, HorizDir, 10);
    SetColor(1);
    const auto generation = TheMachine().VideoGeneration;
    OutTextXY(INT_MIN, 50, "ZUB");
    OutTextXY(INT_MAX - 5, 50, "ZUB");
    OutTextXY(50, INT_MAX, "ZUB");
    OutTextXY(50, -80, "ZUB");
    EXPECT_TRUE(ScreenIs([](int, int) { return 0; }));
    EXPECT_EQ(TheMachine().VideoGeneration, generation);
}

}  // namespace
