// SPDX-License-Identifier: MIT
// font-sheet: draws the built-in fonts and the drawing primitives with the
// game's own graphics services, page by page on the 320x200 screen, and
// stitches the pages into one PNG to look at.
//
//   font-sheet OUT.png [SCALE]     SCALE 1..8 pixels per screen pixel (default 2)

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/centre_x.h"
#include "game/play/attempt.h"
#include "game/play/levels.h"
#include "game/state.h"
#include "game/title.h"
#include "hosts/common/png.h"
#include "hosts/headless/headless_run.h"
#include "services/builtin_assets.h"
#include "services/graphics.h"
#include "services/service_scope.h"

namespace {

// Each page is a plain function that draws through the global graphics state: the current colour,
// text, line and fill styles, and the machine's screen. Within one headless run, main registers
// the driver and fonts, then hands the pages to Sheet::Add, which initialises graphics, calls the
// page and copies the screen's pixels out as RGB. Registration has to come first, since the
// palette is taken from the registered driver. After the run, Stitch works only on those copies,
// and the result goes to the PNG. Helpers leave their colour and style set, so a page sets its own
// again after calling them.
constexpr int PagesAcross = 2;
constexpr int Gutter = 4;  // grey pixels between pages, before scaling
constexpr Rgb GutterColour{0x60, 0x60, 0x60};

using Page = std::function<void()>;

// Switches the text style to small font size 4 and the colour to `colour`, and restores neither.
// Callers therefore pick their own colour after a label, not before it.
void Label(int x, int y, std::string_view text, int colour = 3) {
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(colour);
    OutTextXY(x, y, text);
}

// Characters first..last in rows that fit the screen width.
void CharacterRows(int font, int size, int first, int last, int x0, int y0, int row_height) {
    // Set before the loop because TextWidth measures in the current style. The colour is left to
    // the caller.
    SetTextStyle(font, HorizDir, size);
    int x = x0;
    int y = y0;
    for (int c = first; c <= last; ++c) {
        const std::string glyph(1, static_cast<char>(c));
        // Tested before drawing, so a character that would pass x 316 moves whole to the next row.
        // With 8-pixel characters from x 8, a row takes 38: the last starts at 304 and ends at
        // 312.
        if (x + TextWidth(glyph) > 316) {
            x = x0;
            y += row_height;
        }
        OutTextXY(x, y, glyph);
        x += TextWidth(glyph);
    }
}

// The title screen, drawn by the game itself.
void TitlePage() { DrawTitleScreen(); }

// Level 5 as the game draws it, with its warning cut into the band and the
// lives line, and the two end-of-game messages over it.
void PlayLayoutPage() {
    SetTextStyle(SmallFont, HorizDir, 4);  // as the title screen leaves it
    // Level and lives are set before SetUpAttempt and DrawLevel, which work from the game's state.
    Game.Level = 5;
    Game.Lives = 3;
    SetUpAttempt();
    DrawLevel();
    SetColor(1);
    OutTextXY(CentreX("You win!"), 95, "You win!");
    OutTextXY(CentreX("Continue? [Y/N]"), 110, "Continue? [Y/N]");
    Label(20, 140, "The quick brown fox jumps over the lazy dog.");
    Label(20, 152, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!");
    Label(20, 164, "0123456789 (a+b)*c=d; \"x\" <y> {z} [w] $5 % #1 &");
}

void LittPage() {
    Label(8, 8, "LITT, size 4: every character");
    SetColor(1);
    CharacterRows(SmallFont, 4, 32, 126, 8, 24, 14);
    Label(8, 80, "size 8");
    SetColor(2);
    CharacterRows(SmallFont, 8, 33, 80, 8, 96, 24);
}

void SansPage(int first, int last) {
    Label(8, 4, "SANS, size 4: characters " + std::to_string(first) + ".." + std::to_string(last));
    SetColor(2);
    CharacterRows(SansSerifFont, 4, first, last, 8, 16, 44);
}

void SansSizesPage() {
    Label(8, 4, "SANS at sizes 2 and 8");
    SetTextStyle(SansSerifFont, HorizDir, 2);
    SetColor(3);
    OutTextXY(8, 20, "SANS size 2: Zub-Zab 0123");
    SetTextStyle(SansSerifFont, HorizDir, 8);
    SetColor(1);
    OutTextXY(8, 60, "Zub");
}

void BitmapPage() {
    Label(8, 4, "8x8 font, size 1: every character");
    SetColor(3);
    // The 95 characters at 38 to a row fill three rows, at y 16, 26 and 36, which leaves room for
    // the label at 48.
    CharacterRows(DefaultFont, 1, 32, 126, 8, 16, 10);
    Label(8, 48, "size 10, as levels 6 and 7 draw it");
    SetColor(1);
    SetTextStyle(DefaultFont, HorizDir, 10);
    OutTextXY(CentreX("ZUB"), 60, "ZUB");
    SetTextStyle(DefaultFont, HorizDir, 2);
    SetColor(2);
    OutTextXY(8, 150, "ZAB zab 2x");
    SetTextStyle(DefaultFont, HorizDir, 3);
    OutTextXY(8, 170, "Ag&9");
}

void FillPage() {
    Label(8, 4, "fill patterns 0..11 and the checkerboard (12)");
    for (int pattern = 0; pattern <= 12; ++pattern) {
        // Five patterns to a row: pattern 12 lands in column 2, row 2, so its box starts at x 132,
        // y 136.
        const int column = pattern % 5;
        const int row = pattern / 5;
        const int x = 8 + column * 62;
        const int y = 20 + row * 58;
        if (pattern == UserFill) {
            SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 3);
        } else {
            // The colour cycles through 1..3 and so is never the background, 0.
            SetFillStyle(pattern, 1 + pattern % 3);
        }
        Bar(x, y, x + 50, y + 40);
        // Set again for every box, because the Label below leaves its own colour behind.
        SetColor(2);
        SetLineStyle(SolidLn, 0, NormWidth);
        Rectangle(x, y, x + 50, y + 40);
        Label(x, y + 43, std::to_string(pattern));
    }
}

void LinePage() {
    Label(8, 4, "lines: thin, thick; solid, dotted, dashed");
    const int styles[] = {SolidLn, DottedLn, DashedLn};
    int y = 22;
    for (const int thickness : {NormWidth, ThickWidth}) {
        for (const int style : styles) {
            SetLineStyle(style, 0, thickness);
            SetColor(1 + style % 3);
            Line(10, y, 150, y);
            Line(10, y + 4, 150, y + 10);
            // Six samples 15 rows apart start at y 22..97; the last slanted line ends at 107,
            // above the label at 114.
            y += 15;
        }
    }
    // The loop ends on thick dashed lines, so the style must go back to thin solid before the
    // first rectangle.
    SetLineStyle(SolidLn, 0, NormWidth);
    SetColor(1);
    Rectangle(170, 20, 310, 100);
    SetLineStyle(SolidLn, 0, ThickWidth);
    Rectangle(180, 30, 300, 90);
    Label(8, 114, "circles: thin r 40 and 15, thick r 40 and 15");
    SetLineStyle(SolidLn, 0, NormWidth);
    SetColor(2);
    Circle(50, 160, 40);
    Circle(130, 160, 15);
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(3);
    Circle(210, 160, 40);
    Circle(285, 160, 15);
}

// Pages are kept in the order they are added, which is also their place on the sheet: left to
// right, then down.
struct Sheet {
    std::vector<RgbPicture> Pages;

    void Add(const Page& draw, const std::array<Rgb, 4>& palette) {
        // Done for every page, before it draws, so that each starts from a newly initialised CGA
        // screen.
        InitGraph(CGA, CGAC1, "");
        draw();
        RgbPicture page{ScreenWidth, ScreenHeight, {}};
        page.Rgb.reserve(static_cast<std::size_t>(ScreenWidth * ScreenHeight * 3));
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                // The mask keeps the index within the palette's four entries.
                const Rgb& c = palette[TheMachine().Pixel(x, y) & 3u];
                page.Rgb.insert(page.Rgb.end(), {c.R, c.G, c.B});
            }
        }
        Pages.push_back(std::move(page));
    }

    RgbPicture Stitch(int scale) const {
        // Rounded up, so an odd last page still gets a row: nine pages take five.
        const int rows = (static_cast<int>(Pages.size()) + PagesAcross - 1) / PagesAcross;
        const int cell_w = ScreenWidth + Gutter;
        const int cell_h = ScreenHeight + Gutter;
        RgbPicture out;
        out.Width = (PagesAcross * cell_w + Gutter) * scale;
        out.Height = (rows * cell_h + Gutter) * scale;
        // The product is computed in int. Nine pages at scale 8 give 5216 x 8192 x 3, about 128
        // million, well within range; many more pages or a larger scale would need a wider type.
        out.Rgb.resize(static_cast<std::size_t>(out.Width * out.Height * 3));
        for (int y = 0; y < out.Height; ++y) {
            for (int x = 0; x < out.Width; ++x) {
                const int sx = x / scale;
                const int sy = y / scale;
                Rgb c = GutterColour;
                // Sheet pixel (330, 210) lies in column 1, row 1 of the 324 x 204 cells, so it
                // belongs to page 3, at px 2, py 2.
                const int page = (sy / cell_h) * PagesAcross + sx / cell_w;
                const int px = sx % cell_w - Gutter;
                const int py = sy % cell_h - Gutter;
                // A cell begins with its gutter, so negative px or py means grey. A cell with no
                // page, such as the tenth of nine pages, stays grey too.
                if (px >= 0 && py >= 0 && sx / cell_w < PagesAcross && page < static_cast<int>(Pages.size())) {
                    const auto& rgb = Pages[static_cast<std::size_t>(page)].Rgb;
                    const auto at = static_cast<std::size_t>((py * ScreenWidth + px) * 3);
                    c = {rgb[at], rgb[at + 1], rgb[at + 2]};
                }
                const auto to = static_cast<std::size_t>((y * out.Width + x) * 3);
                out.Rgb[to] = c.R;
                out.Rgb[to + 1] = c.G;
                out.Rgb[to + 2] = c.B;
            }
        }
        return out;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: font-sheet OUT.png [SCALE]   (SCALE 1..8, default 2)\n", stderr);
        return 2;
    }
    int scale = 2;
    if (argc == 3) {
        char* end = nullptr;
        const long value = std::strtol(argv[2], &end, 10);
        // Rejects text without digits, trailing characters as in "2x", and numbers too big for
        // long, which strtol clamps to its limits.
        if (end == argv[2] || *end != '\0' || value < 1 || value > 8) {
            std::fprintf(stderr, "font-sheet: bad scale '%s' (expected 1..8)\n", argv[2]);
            return 2;
        }
        scale = static_cast<int>(value);
    }
    // Everything is drawn by the game's own services in one run of the
    // program; nothing on the pages waits.
    HeadlessRun run({.UntilMs = 10'000});
    Sheet sheet;
    bool registered = false;
    run.Run([&] {
        // Stops at the first registration that fails; the flag then stays false and is reported
        // after the run.
        registered = RegisterGraphDriver(BuiltInCgaDriver()) >= 0 && RegisterGraphFont(BuiltInSansFont()) >= 0 &&
                     RegisterGraphFont(BuiltInLittFont()) >= 0;
        if (!registered) return;
        const std::array<Rgb, 4> palette = Graphics().Driver->Modes.at(CGAC1).Palette;
        sheet.Add(TitlePage, palette);
        sheet.Add(PlayLayoutPage, palette);
        sheet.Add(LittPage, palette);
        sheet.Add(BitmapPage, palette);
        sheet.Add([] { SansPage(32, 79); }, palette);
        sheet.Add([] { SansPage(80, 126); }, palette);
        sheet.Add(SansSizesPage, palette);
        sheet.Add(FillPage, palette);
        sheet.Add(LinePage, palette);
    });
    if (!registered) {
        std::fputs("font-sheet: the built-in driver or fonts do not register\n", stderr);
        return 1;
    }

    if (!WritePng(argv[1], sheet.Stitch(scale))) {
        std::fprintf(stderr, "font-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
