// SPDX-License-Identifier: MIT
// The texts of the game's screens fit where the game puts them: the title
// and the prompt inside the title's inner frame, the lives line above the
// bottom of the screen, level 5's warning inside its band, the end-of-game
// messages inside their box. The stroked fonts keep the sizes they were
// designed to.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "support/text_fixture.h"

namespace {

using LayoutTest = TextTest;

TEST_F(LayoutTest, CapHeightsAreThoseOfATitleFaceAndASmallFace) {
    struct Case {
        int Font, Low, High;
    };
    for (const Case c : {Case{SansSerifFont, 24, 28}, Case{SmallFont, 6, 8}}) {
        for (const char* capitals : {"H", "E", "ZUB", "T"}) {
            const InkBox ink = InkOf(c.Font, 4, 50, 50, capitals);
            EXPECT_GE(ink.Height(), c.Low) << "font " << c.Font << " \"" << capitals << "\"";
            EXPECT_LE(ink.Height(), c.High) << "font " << c.Font << " \"" << capitals << "\"";
        }
    }
}

TEST_F(LayoutTest, SmallFontWithDescendersStaysWithinFourteenRows) {
    const InkBox ink = InkOf(SmallFont, 4, 50, 50, "Hgjpqy([{|}])_,;");
    EXPECT_GE(ink.Top, 50);
    EXPECT_LE(ink.Bottom, 50 + 13);
    EXPECT_LE(TextHeight("g"), 14);
}

struct Placement {
    const char* Where;
    int Font;
    const char* Text;
    bool Centred;  // at CentreX, else at X
    int X, Y;
    Area Inside;  // every pixel of the text lies here
};

// The title lies inside the inner frame (columns 6..314) and above the
// ball's scene (row 99); the prompt inside the frame, above row 195; the
// lives line in the playfield and above the last row; level 5's warning
// inside the band of rows 30..60, between the band's two openings; the
// end-of-game texts inside the box of columns 100..220, rows 50..150.
const Placement Placements[] = {
    {"title", SansSerifFont, "Zub-Zab", true, 0, 20, {6, 6, 314, 98}},
    {"title shadow", SansSerifFont, "Zub-Zab", true, 1, 21, {6, 6, 314, 98}},
    {"prompt", SmallFont, "Press any key to begin, Master Zub-Zabber!", true, 0, 180, {6, 176, 314, 194}},
    {"lives line", SmallFont, "Lives left : 3", true, 0, 185, {7, 185, 313, 198}},
    {"level 5", SmallFont, "Death awaits! Beware!", false, 50, 40, {46, 31, 169, 59}},
    {"win screen", SmallFont, "You win!", true, 0, 95, {101, 51, 219, 149}},
    {"continue prompt", SmallFont, "Continue? [Y/N]", true, 0, 100, {7, 100, 313, 113}},
};

TEST_F(LayoutTest, GameTextsFitWhereTheGamePutsThem) {
    for (const Placement& p : Placements) {
        SetTextStyle(p.Font, HorizDir, 4);
        const int x = p.Centred ? CentreX(p.Text) + p.X : p.X;
        const InkBox ink = InkOf(p.Font, 4, x, p.Y, p.Text);
        ASSERT_FALSE(ink.Empty()) << p.Where;
        EXPECT_TRUE(p.Inside.Holds(ink.Left, ink.Top) && p.Inside.Holds(ink.Right, ink.Bottom))
            << p.Where << ": ink over columns " << ink.Left << ".." << ink.Right << ", rows " << ink.Top << ".."
            << ink.Bottom;
    }
}

TEST_F(LayoutTest, CentredTextsLookCentred) {
    for (const Placement& p : Placements) {
        if (!p.Centred || p.X != 0) continue;
        SetTextStyle(p.Font, HorizDir, 4);
        const InkBox ink = InkOf(p.Font, 4, CentreX(p.Text), p.Y, p.Text);
        const int middle2 = ink.Left + ink.Right;  // twice the middle of the ink
        EXPECT_NEAR(middle2, 2 * 160, 6) << p.Where;
    }
}

// Level 5 writes in colour 0 into a band of colour 2: every stroke pixel
// becomes a hole in the band, and nothing else changes.
TEST_F(LayoutTest, LevelFiveWarningCutsIntoTheBand) {
    InkOf(SmallFont, 4, 50, 40, "Death awaits! Beware!");
    const Screen strokes = Snapshot();
    ClearViewPort();
    SetFillStyle(SolidFill, 2);
    Bar(1, 30, 320, 60);
    SetColor(0);
    OutTextXY(50, 40, "Death awaits! Beware!");
    const Area band{1, 30, 319, 60};
    EXPECT_TRUE(ScreenIs([&](int x, int y) {
        if (strokes[static_cast<std::size_t>(y * ScreenWidth + x)] != 0) return 0;
        return band.Holds(x, y) ? 2 : 0;
    }));
}

// What a screen says in words: the texts that left ink, in the order
// written, until the screen is cleared by either way.
TEST_F(LayoutTest, TheScreenKeepsItsTextsUntilItIsCleared) {
    using Texts = std::vector<std::string>;
    const std::array<std::pair<const char*, void (*)()>, 2> clearings = {{
        {"ClearViewPort", [] { ClearViewPort(); }},
        {"InitGraph", [] { InitGraph(CGA, CGAC1, ""); }},
    }};
    for (const auto& [name, clear] : clearings) {
        clear();
        SetTextStyle(SmallFont, HorizDir, 4);
        OutTextXY(10, 10, "Lives left : 3");
        OutTextXY(10, 30, "");
        OutTextXY(400, 30, "off the screen");
        OutTextXY(10, 50, "Continue? [Y/N]");
        EXPECT_EQ(TheMachine().GraphicsTexts, (Texts{"Lives left : 3", "Continue? [Y/N]"})) << name;
        clear();
        EXPECT_EQ(TheMachine().GraphicsTexts, Texts{}) << "after " << name;
    }
}

}  // namespace
namespace {

// CentreX is 160 less half the width, the half truncated: a text of an odd
// width stands half a pixel left of the middle, and one wider than the
// screen starts left of it.
TEST_F(LayoutTest, CentreXTruncatesHalfTheWidth) {
    const struct {
        int Font, Size;
        const char* Text;
        int Width, Column;
    } cases[] = {
        {DefaultFont, 1, "ZUB", 24, 148},
        {SmallFont, 1, "ZubZab", 9, 156},
        {SmallFont, 4, "Death awaits! Beware!", 111, 105},
        {SansSerifFont, 4, "You win!", 145, 88},
        {SansSerifFont, 4, "Death awaits! Beware!", 387, -33},
    };
    for (const auto& c : cases) {
        SetTextStyle(c.Font, HorizDir, c.Size);
        ASSERT_EQ(TextWidth(c.Text), c.Width) << c.Text;
        EXPECT_EQ(CentreX(c.Text), c.Column) << c.Text << " at size " << c.Size;
    }
}

}  // namespace
