#include "hosts/common/frame_image.h"

#include <algorithm>
#include <array>

#include "services/builtin_assets.h"

namespace {

constexpr std::array<Rgb, 16> TextColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

std::uint8_t* Put(std::uint8_t* out, Rgb colour) {
    out[0] = colour.R;
    out[1] = colour.G;
    out[2] = colour.B;
    return out + 3;
}

int Foreground(std::uint8_t attribute) { return attribute & 0x0F; }
int Background(std::uint8_t attribute) { return attribute >> 4; }

}  // namespace

Rgb TextColourRgb(int colour) { return TextColours[static_cast<std::size_t>(colour & 15)]; }

RgbImage RenderGraphicsScreen(const GraphicsScreen& screen) {
    RgbImage image{ScreenWidth, ScreenHeight, std::vector<std::uint8_t>(ScreenWidth * ScreenHeight * 3)};
    const std::array<Rgb, 4> palette = screen.Palette;  // a local copy: the writes cannot alias it
    std::uint8_t* out = image.Rgb.data();
    for (std::uint8_t colour : screen.Pixels) out = Put(out, palette[colour & 3u]);
    return image;
}

RgbImage RenderTextScreen(const TextScreen& screen, bool drawCursor) {
    RgbImage image{TextScreenPixelWidth, TextScreenPixelHeight,
                   std::vector<std::uint8_t>(TextScreenPixelWidth * TextScreenPixelHeight * 3)};
    const BitmapFont& font = TheBitmapFont();
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            const TextCell& cell = screen.Cell(column, row);
            const Rgb fg = TextColourRgb(Foreground(cell.Attribute));
            const Rgb bg = TextColourRgb(Background(cell.Attribute));
            const auto& glyph = font.Glyph(static_cast<unsigned char>(cell.Char));
            const bool cursorHere = drawCursor && row == screen.CursorRow && column == screen.CursorColumn;
            for (int y = 0; y < 8; ++y) {
                const unsigned bits = (cursorHere && y >= 6) ? 0xFFu : glyph[static_cast<std::size_t>(y)];
                std::uint8_t* out = &image.Rgb[static_cast<std::size_t>(((row * 8 + y) * TextScreenPixelWidth + column * 8) * 3)];
                for (unsigned mask = 0x80; mask != 0; mask >>= 1) out = Put(out, (bits & mask) != 0 ? fg : bg);
            }
        }
    }
    return image;
}

RgbImage RenderFrame(const Frame& frame, bool drawCursor) {
    return frame.IsGraphics() ? RenderGraphicsScreen(frame.Graphics()) : RenderTextScreen(frame.Text(), drawCursor);
}
