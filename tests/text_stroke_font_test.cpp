// SPDX-License-Identifier: MIT
// The stroked fonts on the graphics screen: thin strokes in the drawing
// colour, scaled by size/4, as wide as TextWidth says; and the text style.

#include <string>

#include "support/text_fixture.h"

namespace {

using StrokeTextTest = TextTest;

// One stroked font and the free space its ink may leave at the ends of a line. The tests that loop
// over these rows check both fonts alike, and use Name in failure messages so that a failure shows
// which font it came from.
struct FontCase {
    const char* Name;
    int Font;
    // Columns a glyph may leave free before and after its ink, at size 4.
    int MaxLeftSpace;
    int MaxRightSpace;
};
// The bounds are in pixels at size 4. For LITT, a line drawn at column 4 must show its first ink
// in column 4 or 5, and its last at most 3 columns before the end of its width.
constexpr FontCase StrokeFonts[] = {{"LITT", SmallFont, 1, 3}, {"SANS", SansSerifFont, 3, 6}};

TEST_F(StrokeTextTest, EveryCharacterLiesWithinItsWidth) {
    for (const FontCase& font : StrokeFonts) {
        for (const int size : {4, 8}) {
            for (int c = 33; c <= 126; ++c) {
                const std::string text(1, static_cast<char>(c));
                const InkBox ink = InkOf(font.Font, size, 100, 60, text);
                // TextWidth measures in the style in force, which InkOf has just set, so it has to
                // come after that call.
                const int width = TextWidth(text);
                // An empty box has Left at INT_MAX and Right at INT_MIN and would pass the four
                // comparisons below, so a glyph without ink must stop the test here.
                ASSERT_FALSE(ink.Empty()) << font.Name << " '" << text << "'";
                EXPECT_GE(ink.Left, 100) << font.Name << " size " << size << " '" << text << "'";
                // The last column is inclusive: a width of 10 from column 100 covers 100..109.
                EXPECT_LE(ink.Right, 100 + width - 1) << font.Name << " size " << size << " '" << text << "'";
                EXPECT_GE(ink.Top, 60) << font.Name << " '" << text << "'";
                EXPECT_LE(ink.Bottom, 60 + TextHeight(text) - 1) << font.Name << " '" << text << "'";
            }
        }
    }
}

TEST_F(StrokeTextTest, WidthOfALineMatchesItsInk) {
    const char* lines[] = {"Press any key to begin, Master Zub-Zabber!", "Zub-Zab", "Lives left : 3",
                           "Death awaits! Beware!", "You win!", "Continue? [Y/N]", "mmmm iiii WWWW"};
    for (const FontCase& font : StrokeFonts) {
        for (const char* line : lines) {
            const InkBox ink = InkOf(font.Font, 4, 4, 80, line);
            const int width = TextWidth(line);
            // Clipped ink ends at the screen's edge rather than near the end of the width, so the
            // right-hand check would not hold.
            if (4 + width > ScreenWidth) continue;  // wider than the screen: clipped
            EXPECT_GE(ink.Left, 4) << font.Name << " \"" << line << "\"";
            EXPECT_LE(ink.Left, 4 + font.MaxLeftSpace) << font.Name << " \"" << line << "\"";
            EXPECT_LE(ink.Right, 4 + width - 1) << font.Name << " \"" << line << "\"";
            EXPECT_GE(ink.Right, 4 + width - 1 - font.MaxRightSpace) << font.Name << " \"" << line << "\"";
        }
    }
}

TEST_F(StrokeTextTest, WidthAddsUpAndScalesWithSize) {
    for (const FontCase& font : StrokeFonts) {
        SetTextStyle(font.Font, HorizDir, 4);
        const int zub = TextWidth("Zub");
        const int zab = TextWidth("-Zab");
        EXPECT_EQ(TextWidth("Zub-Zab"), zub + zab) << font.Name;
        EXPECT_EQ(TextWidth(""), 0);
        SetTextStyle(font.Font, HorizDir, 8);
        EXPECT_EQ(TextWidth("Zub-Zab"), 2 * (zub + zab)) << font.Name;
        SetTextStyle(font.Font, HorizDir, 2);
        // The halving is integer division, so an odd sum rounds down: 101 at size 4 would be
        // expected as 50.
        EXPECT_EQ(TextWidth("Zub-Zab"), (zub + zab) / 2) << font.Name;
    }
}

TEST_F(StrokeTextTest, OnlyGlyphPixelsChangeAndInTheDrawingColour) {
    for (const FontCase& font : StrokeFonts) {
        // On black first, to know which pixels are the glyphs'.
        InkOf(font.Font, 4, 20, 100, "Zub-Zab Beware!");
        const Screen alone = Snapshot();
        // Then over a checkerboard of colours 2 and 3.
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) TheMachine().Pixel(x, y) = static_cast<std::uint8_t>(2 + (x + y) % 2);
        // Colour 1 occurs nowhere in the checkerboard, so a painted pixel cannot be mistaken for
        // an untouched one. The font and size are still those InkOf set.
        SetColor(1);
        OutTextXY(20, 100, "Zub-Zab Beware!");
        EXPECT_TRUE(ScreenIs([&](int x, int y) {
            return alone[static_cast<std::size_t>(y * ScreenWidth + x)] != 0 ? 1 : 2 + (x + y) % 2;
        })) << font.Name;
    }
}

TEST_F(StrokeTextTest, ClipsAtTheEdgesShowingThePartOnScreen) {
    // This also leaves the font, size and colour that the shifted drawings below use.
    InkOf(SmallFont, 4, 100, 100, "Lives left : 3");
    const Screen whole = Snapshot();
    // The shifts put the text's start at columns -30, 250 and 350 and rows -5, 100 and 195, so it
    // is cut at an edge, cut at a corner, or wholly off the right side.
    for (const int dx : {-130, 150, 250}) {
        for (const int dy : {-105, 0, 95}) {
            ClearViewPort();
            OutTextXY(100 + dx, 100 + dy, "Lives left : 3");
            EXPECT_TRUE(ScreenIs([&](int x, int y) {
                // Looks up where this pixel was before the shift. With dx = -130, column 0 shows
                // what column 130 held; a source outside the screen counts as background.
                const int sx = x - dx;
                const int sy = y - dy;
                if (sx < 0 || sy < 0 || sx >= ScreenWidth || sy >= ScreenHeight) return 0;
                return static_cast<int>(whole[static_cast<std::size_t>(sy * ScreenWidth + sx)]);
            })) << dx << "," << dy;
        }
    }
    ClearViewPort();
    SetTextStyle(SansSerifFont, HorizDir, 10);
    // Starts at the ends of the int range, where adding a glyph's offset or width could overflow.
    // The 500 letters begin so far left that their whole width still ends before column 0.
    OutTextXY(INT_MIN, INT_MIN, "Zub-Zab");
    OutTextXY(INT_MAX, 10, "Zub-Zab");
    OutTextXY(-2'000'000'000, 10, std::string(500, 'W'));
    EXPECT_TRUE(InkOnScreen().Empty());
}

TEST_F(StrokeTextTest, EachDrawingCallTellsTheMachineOnce) {
    SetTextStyle(SmallFont, HorizDir, 4);
    auto generation = TheMachine().VideoGeneration;
    OutTextXY(10, 10, "Lives left : 3");
    // One step for the whole string, not one per glyph or stroke.
    EXPECT_EQ(TheMachine().VideoGeneration, generation + 1);
    generation = TheMachine().VideoGeneration;
    OutTextXY(10, 10, "");
    OutTextXY(10, 500, "off the screen");
    EXPECT_EQ(TheMachine().VideoGeneration, generation);
}

TEST_F(StrokeTextTest, HeightIsTheCellScaled) {
    SetTextStyle(SmallFont, HorizDir, 4);
    // Size 4 is the scale at which a stroked font's cell height applies unchanged; size 8 doubles
    // it.
    EXPECT_EQ(TextHeight("x"), Graphics().Fonts[SmallFont]->CellHeight);
    SetTextStyle(SansSerifFont, HorizDir, 8);
    EXPECT_EQ(TextHeight("x"), 2 * Graphics().Fonts[SansSerifFont]->CellHeight);
}

// A refused style leaves the one in force, so text goes on as before.
TEST_F(StrokeTextTest, RefusedStylesKeepTheCurrentOne) {
    SetTextStyle(SmallFont, HorizDir, 4);
    const int width = TextWidth("Zub-Zab");
    ASSERT_EQ(GraphResult(), grOk);
    struct Refusal {
        int Font, Direction, Size, Result;
    };
    // The last two rows name fonts that are available, so their direction alone causes the
    // refusal.
    const Refusal refusals[] = {
        {1, HorizDir, 4, grFontNotFound},           // a stroked font never registered
        {4, HorizDir, 4, grFontNotFound},
        {5, HorizDir, 4, grInvalidFontNum},         // no such font number
        {-1, HorizDir, 4, grInvalidFontNum},
        {SansSerifFont, VertDir, 4, grError},       // vertical text is not offered
        {DefaultFont, 7, 1, grError},
    };
    for (const Refusal& r : refusals) {
        SetTextStyle(r.Font, r.Direction, r.Size);
        EXPECT_EQ(GraphResult(), r.Result) << "font " << r.Font << " direction " << r.Direction;
        EXPECT_EQ(Graphics().Drawing.Font, SmallFont);
        // The width depends on both font and size, so it would also reveal a size taken over from
        // a refused call.
        EXPECT_EQ(TextWidth("Zub-Zab"), width);
    }
}

TEST_F(StrokeTextTest, SizesOutsideOneToTenAreClamped) {
    SetTextStyle(DefaultFont, HorizDir, 0);
    // Size 0 counts as 1, giving the 8-pixel cell; 99 counts as 10, giving 80.
    EXPECT_EQ(TextWidth("A"), 8);
    SetTextStyle(DefaultFont, HorizDir, 99);
    EXPECT_EQ(TextWidth("A"), 80);
    EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(StrokeTextTest, AStrokedFontNeedsRegistering) {
    // Drops the fonts that SetUp registered. No style has been chosen yet in this test, so the
    // default font is the one that must stay in force.
    Graphics().Fonts = {};
    SetTextStyle(SmallFont, HorizDir, 4);
    EXPECT_EQ(GraphResult(), grFontNotFound);
    EXPECT_EQ(Graphics().Drawing.Font, DefaultFont);
}

}  // namespace
