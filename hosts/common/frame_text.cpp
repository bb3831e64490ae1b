// SPDX-License-Identifier: MIT
#include "hosts/common/frame_text.h"

#include <array>

#include "services/assets/assets.h"

namespace {

// The terminal's colour numbers run red-green-blue where the PC's run
// blue-green-red.
constexpr std::array<int, 8> AnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// The cast keeps codes from 128 up positive where char is signed, so the range test compares the
// real code.
char Shown(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= BitmapFont::First && code <= BitmapFont::Last ? c : ' ';
}

int Foreground(std::uint8_t attribute) { return attribute & 0x0F; }
// All four high bits count as colour, so bit 7 selects a bright background here, not blinking.
int Background(std::uint8_t attribute) { return attribute >> 4; }

std::string AnsiColours(std::uint8_t attribute) {
    const int fg = Foreground(attribute);
    const int bg = Background(attribute);
    // Attribute 0x1E, for example, has foreground 14, giving 90 + AnsiOrder[6] = 93, and
    // background 1, giving 40 + AnsiOrder[1] = 44.
    const int fgCode = (fg < 8 ? 30 : 90) + AnsiOrder[static_cast<std::size_t>(fg & 7)];
    const int bgCode = (bg < 8 ? 40 : 100) + AnsiOrder[static_cast<std::size_t>(bg & 7)];
    return "\x1b[0;" + std::to_string(fgCode) + ";" + std::to_string(bgCode) + "m";
}

}  // namespace

std::vector<std::string> TextFrameLines(const TextFrame& frame) {
    std::vector<std::string> lines;
    for (int row = 0; row < TextRows; ++row) {
        std::string line;
        for (int column = 0; column < TextColumns; ++column) line += Shown(frame.Cell(column, row).Char);
        // On an all-blank line the search returns npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> GraphicsFrameDigits(const GraphicsFrame& frame) {
    std::vector<std::string> lines;
    for (int y = 0; y < ScreenHeight; ++y) {
        std::string line(ScreenWidth, '0');
        for (int x = 0; x < ScreenWidth; ++x) line[static_cast<std::size_t>(x)] = static_cast<char>('0' + (frame.Pixel(x, y) & 3));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> FrameLines(const Frame& frame) {
    return frame.IsGraphics() ? GraphicsFrameDigits(frame.Graphics()) : TextFrameLines(frame.Text());
}

std::string TextFrameForTerminal(const TextFrame& frame, bool ansiColours) {
    // A cell matters when it shows a character, or, in colour, a background.
    auto matters = [&](const TextCell& cell) {
        return Shown(cell.Char) != ' ' || (ansiColours && Background(cell.Attribute) != 0);
    };
    auto lineLength = [&](int row) {
        int length = TextColumns;
        while (length > 0 && !matters(frame.Cell(length - 1, row))) --length;
        return length;
    };
    // A cursor in column 0 has written nothing on its row, so that row is not counted. At the top
    // left this gives -1, and an empty screen yields no output at all.
    int lastRow = frame.CursorColumn > 0 ? frame.CursorRow : frame.CursorRow - 1;
    // Looks from the bottom up for content below the cursor. Blank rows above the last row found
    // are still printed, as empty lines.
    for (int row = TextRows - 1; row > lastRow; --row) {
        if (lineLength(row) > 0) {
            lastRow = row;
            break;
        }
    }
    std::string out;
    for (int row = 0; row <= lastRow; ++row) {
        const int length = lineLength(row);
        // No attribute equals -1, so the first cell of each line sets its colours anew, as it must
        // after the reset that ended the line before. It stays -1 on an empty line, which then
        // needs no reset.
        int current = -1;
        for (int column = 0; column < length; ++column) {
            const TextCell& cell = frame.Cell(column, row);
            if (ansiColours && cell.Attribute != current) {
                out += AnsiColours(cell.Attribute);
                current = cell.Attribute;
            }
            out += Shown(cell.Char);
        }
        if (ansiColours && current != -1) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}
