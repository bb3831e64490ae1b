// The screen as the hosts show it: the palette, the text colours, the
// cursor, and the text screen as lines and for a terminal.

#include <string>

#include "hosts/common/frame_image.h"
#include "hosts/common/screen_text.h"
#include "machine/frame.h"
#include "services/console.h"
#include "support/machine_fixture.h"

namespace {

using FrameOutTest = MachineTest;

Rgb PixelAt(const RgbImage& image, int x, int y) {
    const auto at = static_cast<std::size_t>((y * image.Width + x) * 3);
    return Rgb{image.Rgb[at], image.Rgb[at + 1], image.Rgb[at + 2]};
}

TEST_F(FrameOutTest, GraphicsScreenGoesThroughThePalette) {
    machine().Mode = VideoMode::Graphics;
    machine().Palette = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF}, Rgb{0xFF, 0xFF, 0xFF}};
    machine().Pixel(0, 0) = 1;
    machine().Pixel(319, 0) = 2;
    machine().Pixel(5, 199) = 3;
    const RgbImage image = RenderFrame(FrameOf(machine()), true);
    ASSERT_EQ(image.Width, 320);
    ASSERT_EQ(image.Height, 200);
    EXPECT_EQ(PixelAt(image, 0, 0), machine().Palette[1]);
    EXPECT_EQ(PixelAt(image, 319, 0), machine().Palette[2]);
    EXPECT_EQ(PixelAt(image, 5, 199), machine().Palette[3]);
    EXPECT_EQ(PixelAt(image, 1, 0), machine().Palette[0]);
    const auto digits = FrameLines(FrameOf(machine()));
    ASSERT_EQ(digits.size(), 200u);
    EXPECT_EQ(digits[0].size(), 320u);
    EXPECT_EQ(digits[0].substr(0, 2), "10");
    EXPECT_EQ(digits[0].back(), '2');
    EXPECT_EQ(digits[199][5], '3');
}

TEST_F(FrameOutTest, TextCellsShowTheirBackgroundAndTheCursorUnderlinesInTheForeground) {
    machine().Cell(3, 2) = TextCell{' ', 0x1E};  // yellow on blue
    machine().CursorColumn = 3;
    machine().CursorRow = 2;
    const RgbImage image = RenderFrame(FrameOf(machine()), true);
    ASSERT_EQ(image.Width, 640);
    ASSERT_EQ(image.Height, 200);
    const Rgb blue{0x00, 0x00, 0xAA};
    const Rgb yellow{0xFF, 0xFF, 0x55};
    EXPECT_EQ(PixelAt(image, 3 * 8, 2 * 8), blue);
    EXPECT_EQ(PixelAt(image, 3 * 8 + 7, 2 * 8 + 5), blue);
    EXPECT_EQ(PixelAt(image, 3 * 8, 2 * 8 + 6), yellow);
    EXPECT_EQ(PixelAt(image, 3 * 8 + 7, 2 * 8 + 7), yellow);
    EXPECT_EQ(PixelAt(image, 4 * 8, 2 * 8 + 7), Rgb{}) << "the next cell is black";
    const RgbImage noCursor = RenderTextScreen(TextScreenOf(machine()), false);
    EXPECT_EQ(PixelAt(noCursor, 3 * 8, 2 * 8 + 7), blue);
}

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
    EXPECT_EQ(TextScreenForTerminal(TextScreenOf(machine()), false), "ZubZab\n\n  bye\n");
    EXPECT_EQ(TextScreenForTerminal(TextScreenOf(machine()), true),
              "\x1b[0;37;40mZubZab\x1b[0m\n\n\x1b[0;97;40m  bye\x1b[0m\n");
    Write("prompt");  // a line without its end still shows
    EXPECT_EQ(TextScreenForTerminal(TextScreenOf(machine()), false), "ZubZab\n\n  bye\nprompt\n");
}

TEST_F(FrameOutTest, CharactersWithoutAGlyphShowAsBlanks) {
    Write(std::string("a\x01") + "b\x7f" + "c");
    EXPECT_EQ(TextScreenLines(TextScreenOf(machine()))[0], "a b c");
}

}  // namespace
