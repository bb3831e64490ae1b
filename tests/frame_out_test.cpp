// SPDX-License-Identifier: MIT
// Frames as the hosts show them: pictures through the palette and the
// text colours with the cursor, and text frames as lines and for a terminal.

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/common/frame_text.h"
#include "hosts/common/picture.h"
#include "hosts/common/rgb_picture.h"
#include "machine/frame.h"
#include "services/console.h"
#include "support/machine_fixture.h"

namespace {

using FrameOutTest = MachineTest;

// Pixels lie row after row without padding, three bytes each in the order red, green, blue. In a
// picture 320 wide, (5, 199) is pixel 199 * 320 + 5 = 63685 and starts at byte 191055. The
// coordinates must lie inside the picture, as nothing checks them here.
Rgb PixelAt(const RgbPicture& shot, int x, int y) {
    const auto at = static_cast<std::size_t>((y * shot.Width + x) * 3);
    return Rgb{shot.Rgb[at], shot.Rgb[at + 1], shot.Rgb[at + 2]};
}

TEST_F(FrameOutTest, GraphicsScreenGoesThroughThePalette) {
    machine().Mode = VideoMode::Graphics;
    machine().Palette = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF}, Rgb{0xFF, 0xFF, 0xFF}};
    machine().Pixel(0, 0) = 1;
    machine().Pixel(319, 0) = 2;
    machine().Pixel(5, 199) = 3;
    const RgbPicture shot = RgbPictureOf(FrameOf(machine()), true);
    ASSERT_EQ(shot.Width, 320);
    ASSERT_EQ(shot.Height, 200);
    EXPECT_EQ(PixelAt(shot, 0, 0), machine().Palette[1]);
    EXPECT_EQ(PixelAt(shot, 319, 0), machine().Palette[2]);
    EXPECT_EQ(PixelAt(shot, 5, 199), machine().Palette[3]);
    EXPECT_EQ(PixelAt(shot, 1, 0), machine().Palette[0]);
    // The same frame as text: one line per pixel row and one digit per pixel, the digit being the
    // palette index and not the colour. Row 0 therefore starts with "10" and ends with the 2 set
    // at column 319.
    const auto digits = FrameLines(FrameOf(machine()));
    ASSERT_EQ(digits.size(), 200u);
    EXPECT_EQ(digits[0].size(), 320u);
    EXPECT_EQ(digits[0].substr(0, 2), "10");
    EXPECT_EQ(digits[0].back(), '2');
    EXPECT_EQ(digits[199][5], '3');
}

TEST_F(FrameOutTest, TextCellsShowTheirBackgroundAndTheCursorUnderlinesInTheForeground) {
    // The low four bits of the attribute are the foreground, 14, and the high four the background,
    // 1. A space has no glyph pixels, so whatever appears in the foreground colour must be the
    // cursor.
    machine().Cell(3, 2) = TextCell{' ', 0x1E};  // yellow on blue
    machine().CursorColumn = 3;
    machine().CursorRow = 2;
    const RgbPicture shot = RgbPictureOf(FrameOf(machine()), true);
    ASSERT_EQ(shot.Width, 640);
    ASSERT_EQ(shot.Height, 200);
    const Rgb blue{0x00, 0x00, 0xAA};
    const Rgb yellow{0xFF, 0xFF, 0x55};
    EXPECT_EQ(PixelAt(shot, 3 * 8, 2 * 8), blue);
    EXPECT_EQ(PixelAt(shot, 3 * 8 + 7, 2 * 8 + 5), blue);
    EXPECT_EQ(PixelAt(shot, 3 * 8, 2 * 8 + 6), yellow);
    EXPECT_EQ(PixelAt(shot, 3 * 8 + 7, 2 * 8 + 7), yellow);
    EXPECT_EQ(PixelAt(shot, 4 * 8, 2 * 8 + 7), Rgb{}) << "the next cell is black";
    const RgbPicture noCursor = RgbPictureOf(TextFrameOf(machine()), false);
    EXPECT_EQ(PixelAt(noCursor, 3 * 8, 2 * 8 + 7), blue);
}

// Bits 1, 2 and 4 add 0xAA of blue, green and red, and bit 8 adds 0x55 to all three: 10 is 8 + 2,
// hence 55 FF 55. Colour 6 is the exception: 4 + 2 would give AA AA 00, but its green is halved to
// 0x55.
TEST_F(FrameOutTest, TheSixteenTextColours) {
    EXPECT_EQ(TextColourRgb(0), (Rgb{0, 0, 0}));
    EXPECT_EQ(TextColourRgb(6), (Rgb{0xAA, 0x55, 0x00}));
    EXPECT_EQ(TextColourRgb(7), (Rgb{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(TextColourRgb(10), (Rgb{0x55, 0xFF, 0x55}));
    EXPECT_EQ(TextColourRgb(11), (Rgb{0x55, 0xFF, 0xFF}));
    EXPECT_EQ(TextColourRgb(15), (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST_F(FrameOutTest, TheTerminalGetsTheLinesDownToTheCursor) {
    WriteLn("ZubZab");
    WriteLn();
    TextColor(15);
    WriteLn("  bye  ");
    // Leading blanks stay and trailing ones go. The cursor now waits on an empty fourth row, which
    // adds no line until something is written there.
    EXPECT_EQ(TextFrameForTerminal(TextFrameOf(machine()), false), "ZubZab\n\n  bye\n");
    // Each coloured line sets its colours after a reset and resets again before the line end, so
    // no colour runs on into the next line. The empty line gets no codes at all.
    EXPECT_EQ(TextFrameForTerminal(TextFrameOf(machine()), true),
              "\x1b[0;37;40mZubZab\x1b[0m\n\n\x1b[0;97;40m  bye\x1b[0m\n");
    Write("prompt");  // a line without its end still shows
    EXPECT_EQ(TextFrameForTerminal(TextFrameOf(machine()), false), "ZubZab\n\n  bye\nprompt\n");
}

// Each of the sixteen colours, as foreground and as background, gets the
// terminal's number for it: 30..37 and 90..97 in the terminal's own order
// (red before blue), 40..47 and 100..107 behind.
TEST_F(FrameOutTest, EveryTextColourHasItsTerminalNumber) {
    constexpr int AnsiForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    machine().CursorRow = 0;
    machine().CursorColumn = 1;
    for (int colour = 0; colour < 16; ++colour) {
        SCOPED_TRACE(testing::Message() << "colour " << colour);
        // Pairing each colour with 15 minus itself puts all sixteen once in front and once behind,
        // and never the same on both sides. Colour 4 meets 11: the attribute is 0xB4 and the codes
        // are 31 and 96 + 10 = 106.
        const int other = 15 - colour;
        machine().Cell(0, 0) = TextCell{'X', static_cast<std::uint8_t>(other << 4 | colour)};
        EXPECT_EQ(TextFrameForTerminal(TextFrameOf(machine()), true),
                  "\x1b[0;" + std::to_string(AnsiForeground[colour]) + ";" + std::to_string(AnsiForeground[other] + 10) +
                      "mX\x1b[0m\n");
    }
}

// The picture as the window keeps it, drawn again only where frames changed,
// is always the picture of the newest frame.
TEST_F(FrameOutTest, AKeptPictureDrawnWhereRowsChangedIsTheFramesPicture) {
    // Sizes are compared first, since the loops index both pictures by the width and height of
    // one. The three bytes are then packed as 0xRRGGBB to match the kept picture: 55, FF, FF
    // becomes 0x55FFFF.
    const auto same = [](const Picture& picture, const RgbPicture& shot) {
        if (picture.Width() != shot.Width || picture.Height() != shot.Height) return false;
        const PicturePixels pixels = picture.Pixels();
        for (int y = 0; y < shot.Height; ++y) {
            for (int x = 0; x < shot.Width; ++x) {
                const auto at = static_cast<std::size_t>((y * shot.Width + x) * 3);
                const std::uint32_t rgb = (std::uint32_t{shot.Rgb[at]} << 16) | (std::uint32_t{shot.Rgb[at + 1]} << 8) |
                                          shot.Rgb[at + 2];
                if (pixels.At(x, y) != rgb) return false;
            }
        }
        return true;
    };
    Picture picture;
    Frame frame;
    ChangedRows changed;
    // One turn of the window: capture, redraw the marked rows, clear the marks. Picture, frame and
    // marks live on between calls, while the expected picture is made from nothing each time, so a
    // row left stale by an earlier turn is found.
    const auto show = [&](bool cursor) {
        CaptureChanges(machine(), frame, changed);
        picture.Update(frame, changed, cursor);
        changed.Clear();
        return same(picture, RgbPictureOf(FrameOf(machine()), cursor));
    };
    Write("ZubZab version 1.0");
    EXPECT_TRUE(show(true)) << "the first text";
    machine().CursorColumn = 40;
    machine().CursorRow = 12;
    EXPECT_TRUE(show(true)) << "the cursor moved: its old cell is clean again";
    // The picture has to change its size as well, from 640 by 200 to 320 by 200, and back again at
    // the end.
    machine().Mode = VideoMode::Graphics;
    machine().Palette = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF}, Rgb{0xFF, 0xFF, 0xFF}};
    EXPECT_TRUE(show(false)) << "into graphics mode";
    machine().Pixel(100, 50) = 2;
    machine().Pixel(0, 199) = 3;
    EXPECT_TRUE(show(false)) << "a few pixels";
    machine().Palette[1] = Rgb{0xAA, 0x00, 0xAA};
    EXPECT_TRUE(show(false)) << "another palette";
    machine().Mode = VideoMode::Text;
    EXPECT_TRUE(show(false)) << "back to text";
}

TEST_F(FrameOutTest, TheBlinkDrawsTheCursorsCellOnly) {
    machine().Cell(3, 2) = TextCell{'A', 0x1E};
    machine().CursorColumn = 3;
    machine().CursorRow = 2;
    const Frame frame = FrameOf(machine());
    ChangedRows all;
    // A new picture has nothing drawn yet, so every row must be marked for the first update to
    // paint the whole frame.
    all.MarkAll();
    Picture picture;
    picture.Update(frame, all, false);
    // A copy of the pixels, not a pointer to them, because the calls below draw into the picture's
    // own memory.
    const std::vector<std::uint32_t> dark(picture.Pixels().Pixels, picture.Pixels().Pixels + 640 * 200);

    EXPECT_EQ(picture.SetCursor(frame, false), PictureRect{}) << "already dark";
    EXPECT_EQ(picture.SetCursor(frame, true), (PictureRect{24, 16, 8, 8}));
    const PicturePixels lit = picture.Pixels();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool underline = x >= 24 && x < 32 && (y == 22 || y == 23);
            const std::uint32_t was = dark[static_cast<std::size_t>(y * 640 + x)];
            if (underline) {
                ASSERT_EQ(lit.At(x, y), 0xFFFF55u) << x << "," << y << ": the underline in the cell's yellow";
            } else {
                ASSERT_EQ(lit.At(x, y), was) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(picture.SetCursor(frame, false), (PictureRect{24, 16, 8, 8}));
    // Switching the cursor off has to bring back what the underline covered, pixel for pixel.
    EXPECT_TRUE(std::equal(dark.begin(), dark.end(), picture.Pixels().Pixels));
}

TEST_F(FrameOutTest, CharactersWithoutAGlyphShowAsBlanks) {
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" and
    // "\x7fc" would each be read as one character. Both codes still take up a cell, so the letters
    // stay two columns apart.
    Write(std::string("a\x01") + "b\x7f" + "c");
    EXPECT_EQ(TextFrameLines(TextFrameOf(machine()))[0], "a b c");
}

}  // namespace
