// SPDX-License-Identifier: MIT
// The text screen: colours per cell, the cursor, line ends, wrapping,
// scrolling from the bottom line and TextMode's reset.

#include <string>

#include "hosts/common/frame_text.h"
#include "machine/frame.h"
#include "services/console.h"
#include "support/machine_fixture.h"

namespace {

using TextScreenTest = MachineTest;

// Converts the whole text screen to lines and picks one. Blanks at a line's end are dropped, so
// expected strings carry none, and a row with nothing on it is "". The row must lie on the screen,
// 0 to 24.
std::string RowText(const Machine& m, int row) { return TextFrameLines(TextFrameOf(m))[static_cast<std::size_t>(row)]; }

TEST_F(TextScreenTest, EachCellKeepsTheColourItWasWrittenIn) {
    TextColor(15);
    Write("AB");
    TextColor(10);
    Write("C");
    // 59 is 0x3B: its low four bits are 0xB and its 3 must not reach the background, so D is
    // expected in 0x0B.
    TextColor(11 + 16 * 3);  // only the foreground is taken
    Write("D");
    EXPECT_EQ(machine().Cell(0, 0), (TextCell{'A', 0x0F}));
    EXPECT_EQ(machine().Cell(1, 0), (TextCell{'B', 0x0F}));
    EXPECT_EQ(machine().Cell(2, 0), (TextCell{'C', 0x0A}));
    EXPECT_EQ(machine().Cell(3, 0), (TextCell{'D', 0x0B}));
    EXPECT_EQ(machine().Cell(4, 0), (TextCell{' ', StartTextAttribute})) << "nothing written past the text";
}

TEST_F(TextScreenTest, TextColorKeepsTheBackground) {
    // The high four bits are the background. 14 is 0xE and replaces only the low four, so 0x17
    // becomes 0x1E.
    machine().TextAttribute = 0x17;  // light grey on blue
    TextColor(14);
    EXPECT_EQ(machine().TextAttribute, 0x1E);
}

TEST_F(TextScreenTest, WriteLeavesTheCursorAfterTheTextAndWriteLnAtTheNextLine) {
    machine().CursorColumn = 10;
    machine().CursorRow = 4;
    // These are 18 characters, so the cursor goes from column 10 to 28. The last one is a space:
    // the cursor counts it, RowText does not show it.
    Write("Press a key . . . ");
    EXPECT_EQ(machine().CursorColumn, 28);
    EXPECT_EQ(machine().CursorRow, 4);
    EXPECT_EQ(RowText(machine(), 4), "          Press a key . . .");
    WriteLn("!");
    EXPECT_EQ(machine().CursorColumn, 0);
    EXPECT_EQ(machine().CursorRow, 5);
    WriteLn();
    EXPECT_EQ(machine().CursorRow, 6);
}

TEST_F(TextScreenTest, ALineLongerThanTheScreenWrapsToTheNextRow) {
    // The dashes fill columns 0 to 78 and the + takes column 79, so the * is the first character
    // to go to row 1.
    Write(std::string(79, '-') + "+*");
    EXPECT_EQ(machine().Cell(79, 0).Char, '+');
    EXPECT_EQ(machine().Cell(0, 1).Char, '*');
    EXPECT_EQ(machine().CursorColumn, 1);
    EXPECT_EQ(machine().CursorRow, 1);
}

TEST_F(TextScreenTest, TheScreenScrollsUpFromTheBottomLine) {
    for (int i = 0; i < 25; ++i) WriteLn("line " + std::to_string(i));
    TextColor(12);
    machine().TextAttribute = 0x4C;  // the new bottom row takes the attribute in force
    WriteLn("last");
    EXPECT_EQ(RowText(machine(), 0), "line 2");
    EXPECT_EQ(RowText(machine(), 22), "line 24");
    EXPECT_EQ(RowText(machine(), 23), "last");
    EXPECT_EQ(RowText(machine(), 24), "");
    EXPECT_EQ(machine().Cell(0, 24).Attribute, 0x4C);
    EXPECT_EQ(machine().CursorRow, 24);
    EXPECT_EQ(machine().CursorColumn, 0);
}

TEST_F(TextScreenTest, TextModeClearsHomesAndRestoresTheStartAttribute) {
    TextColor(15);
    // Changes a background bit as well, so that TextMode has both halves of the attribute to
    // restore.
    machine().TextAttribute |= 0x20;
    WriteLn("ZubZab");
    Write("more");
    machine().Mode = VideoMode::Graphics;
    TextMode(C80);
    EXPECT_EQ(machine().Mode, VideoMode::Text);
    EXPECT_EQ(machine().CursorColumn, 0);
    EXPECT_EQ(machine().CursorRow, 0);
    EXPECT_EQ(machine().TextAttribute, StartTextAttribute);
    for (const TextCell& cell : machine().Text) ASSERT_EQ(cell, (TextCell{' ', StartTextAttribute}));
    Write("x");
    EXPECT_EQ(machine().Cell(0, 0), (TextCell{'x', StartTextAttribute}));
}

TEST_F(TextScreenTest, WrittenTextIsShownAtOnceAndLoggedAsWritten) {
    const auto before = machine().VideoGeneration;
    Write("Press a key! ");
    EXPECT_GT(machine().VideoGeneration, before);
    WriteLn("ok");
    TextMode(C80);
    WriteLn("bye");
    // The log is a record of what was written, not of the screen: TextMode clears the cells but
    // neither removes nor adds anything here.
    EXPECT_EQ(run().TextLog(), "Press a key! ok\nbye\n");
}

}  // namespace
