/*
 * Turns the machine's screen state into RGB pictures, plain text lines, colour digits or terminal
 * output, without changing the machine. RenderScreen picks the graphics or text path by the
 * current mode; the text path looks up each cell's glyph and paints it in the two colours packed
 * in the cell's attribute. The terminal path reads the same cells but emits characters, with
 * escape sequences if asked.
 */
#include "platform/video_out.h"

#include <algorithm>
#include <array>

#include "platform/assets.h"

namespace {

constexpr std::array<Rgb, 16> TextColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The terminal's colour numbers run red-green-blue where the PC's run
// blue-green-red.
constexpr std::array<int, 8> AnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Returns the position after the pixel so that calls chain along a row; the caller must have three
// bytes of room.
std::uint8_t* Put(std::uint8_t* out, Rgb colour) {
    out[0] = colour.R;
    out[1] = colour.G;
    out[2] = colour.B;
    return out + 3;
}

// The cast matters where char is signed: codes above 127 would otherwise compare as negative.
char Shown(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= BitmapFont::First && code <= BitmapFont::Last ? c : ' ';
}

// The low four bits are the foreground, the high four the background: 0x1E is colour 14 on colour
// 1.
int Foreground(std::uint8_t attribute) { return attribute & 0x0F; }
int Background(std::uint8_t attribute) { return attribute >> 4; }

// For 0x1E the foreground is 90 + 3 and the background 40 + 4, giving "0;93;44". The leading 0
// clears whatever the previous cell set.
std::string AnsiColours(std::uint8_t attribute) {
    const int fg = Foreground(attribute);
    const int bg = Background(attribute);
    const int fgCode = (fg < 8 ? 30 : 90) + AnsiOrder[static_cast<std::size_t>(fg & 7)];
    const int bgCode = (bg < 8 ? 40 : 100) + AnsiOrder[static_cast<std::size_t>(bg & 7)];
    return "\x1b[0;" + std::to_string(fgCode) + ";" + std::to_string(bgCode) + "m";
}

}  // namespace

Rgb TextColourRgb(int colour) { return TextColours[static_cast<std::size_t>(colour & 15)]; }

RgbImage RenderGraphicsScreen(const Machine& machine) {
    RgbImage image{ScreenWidth, ScreenHeight, std::vector<std::uint8_t>(ScreenWidth * ScreenHeight * 3)};
    const std::array<Rgb, 4> palette = machine.Palette;  // a local copy: the writes cannot alias it
    std::uint8_t* out = image.Rgb.data();
    // There is no bounds check on the output, so the framebuffer must hold no more than
    // ScreenWidth * ScreenHeight pixels, in row order.
    for (std::uint8_t colour : machine.Framebuffer) out = Put(out, palette[colour & 3u]);
    return image;
}

RgbImage RenderTextScreen(const Machine& machine, bool drawCursor) {
    RgbImage image{TextScreenPixelWidth, TextScreenPixelHeight,
                   std::vector<std::uint8_t>(TextScreenPixelWidth * TextScreenPixelHeight * 3)};
    const BitmapFont& font = TheBitmapFont();
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            const TextCell& cell = machine.Cell(column, row);
            const Rgb fg = TextColourRgb(Foreground(cell.Attribute));
            const Rgb bg = TextColourRgb(Background(cell.Attribute));
            const auto& glyph = font.Glyph(static_cast<unsigned char>(cell.Char));
            const bool cursorHere = drawCursor && row == machine.CursorRow && column == machine.CursorColumn;
            for (int y = 0; y < 8; ++y) {
                // On the cursor's two rows all eight bits are set, which hides the glyph there.
                const unsigned bits = (cursorHere && y >= 6) ? 0xFFu : glyph[static_cast<std::size_t>(y)];
                // Row 1, column 2, y 3 starts at (11 * 640 + 16) * 3 = byte 21168.
                std::uint8_t* out = &image.Rgb[static_cast<std::size_t>(((row * 8 + y) * TextScreenPixelWidth + column * 8) * 3)];
                // The highest bit is the leftmost pixel; the loop ends when the mask shifts out to
                // zero.
                for (unsigned mask = 0x80; mask != 0; mask >>= 1) out = Put(out, (bits & mask) != 0 ? fg : bg);
            }
        }
    }
    return image;
}

RgbImage RenderScreen(const Machine& machine, bool drawCursor) {
    return machine.Mode == VideoMode::Graphics ? RenderGraphicsScreen(machine)
                                               : RenderTextScreen(machine, drawCursor);
}

std::vector<std::string> TextScreenLines(const Machine& machine) {
    std::vector<std::string> lines;
    for (int row = 0; row < TextRows; ++row) {
        std::string line;
        for (int column = 0; column < TextColumns; ++column) line += Shown(machine.Cell(column, row).Char);
        // On an all-blank line the search gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> GraphicsScreenDigits(const Machine& machine) {
    std::vector<std::string> lines;
    for (int y = 0; y < ScreenHeight; ++y) {
        std::string line(ScreenWidth, '0');
        for (int x = 0; x < ScreenWidth; ++x) line[static_cast<std::size_t>(x)] = static_cast<char>('0' + (machine.Pixel(x, y) & 3));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string TextScreenForTerminal(const Machine& machine, bool ansiColours) {
    // A cell matters when it shows a character, or, in colour, a background.
    auto matters = [&](const TextCell& cell) {
        return Shown(cell.Char) != ' ' || (ansiColours && Background(cell.Attribute) != 0);
    };
    // Cuts only the tail: blanks before the last cell that matters are still written.
    auto lineLength = [&](int row) {
        int length = TextColumns;
        while (length > 0 && !matters(machine.Cell(length - 1, row))) --length;
        return length;
    };
    // A cursor in column 0 has not begun its row, so output stops one row above. At the top left
    // this is -1, and an empty screen yields an empty string.
    int lastRow = machine.CursorColumn > 0 ? machine.CursorRow : machine.CursorRow - 1;
    for (int row = TextRows - 1; row > lastRow; --row) {
        if (lineLength(row) > 0) {
            lastRow = row;
            break;
        }
    }
    std::string out;
    for (int row = 0; row <= lastRow; ++row) {
        const int length = lineLength(row);
        // No attribute equals -1, so the first cell of each row sets its colours, as needed after
        // the reset that ended the row before.
        int current = -1;
        for (int column = 0; column < length; ++column) {
            const TextCell& cell = machine.Cell(column, row);
            if (ansiColours && cell.Attribute != current) {
                out += AnsiColours(cell.Attribute);
                current = cell.Attribute;
            }
            out += Shown(cell.Char);
        }
        // The reset comes before the newline, so a background colour does not run on into the next
        // line. Empty rows set no colour and need none.
        if (ansiColours && current != -1) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}
