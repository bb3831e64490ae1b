// SPDX-License-Identifier: MIT
// Text on the graphics screen: the 8x8 bitmap font, each bit a size x size
// block, and the registered stroked fonts, drawn with thin solid strokes at
// their design coordinates scaled by size/4. Only the pixels of the glyphs
// change; the text is placed by its top-left corner and clipped to the
// screen. Text runs horizontally only: vertical text is refused.

#include <algorithm>
#include <climits>

#include "machine/machine.h"
#include "services/builtin_assets.h"
#include "services/service_scope.h"

namespace {

constexpr int MinCharSize = 1;
constexpr int MaxCharSize = 10;
// The size at which one grid unit of a stroked font is one pixel.
constexpr long long DesignSize = 4;
constexpr long long BitmapCell = 8;
// Stroke coordinates lie in 0..127 (see ParseStrokeFont).
constexpr long long MaxStrokeX = 127;

long long Scaled(long long design, int size) { return design * size / DesignSize; }

int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// The stroked font in force, or nullptr for the bitmap font (or for a
// stroked font that is no longer there).
const StrokeFont* CurrentStrokeFont() {
    const int font = Graphics().Drawing.Font;
    const auto& fonts = Graphics().Fonts;
    if (font <= DefaultFont || static_cast<std::size_t>(font) >= fonts.size()) return nullptr;
    const auto& slot = fonts[static_cast<std::size_t>(font)];
    return slot ? &*slot : nullptr;
}

bool UsesBitmapFont() { return Graphics().Drawing.Font == DefaultFont; }

// One bit of a bitmap glyph: a block, clipped here, so written straight in.
void FillBlock(long long left, long long top, int size, int color) {
    const long long x0 = std::max<long long>(left, 0);
    const long long y0 = std::max<long long>(top, 0);
    const long long x1 = std::min<long long>(left + size, ScreenWidth);
    const long long y1 = std::min<long long>(top + size, ScreenHeight);
    if (x0 >= x1) return;
    Machine& machine = TheMachine();
    const auto value = static_cast<std::uint8_t>(color & 3);
    for (long long y = y0; y < y1; ++y) {
        std::uint8_t* row = &machine.Pixel(0, static_cast<int>(y));
        std::fill(row + x0, row + x1, value);
    }
}

// Each returns whether any character cell lay on the screen.
bool DrawBitmapText(long long x, long long y, std::string_view text, int size, int color) {
    const long long cell = BitmapCell * size;
    if (y >= ScreenHeight || y + cell <= 0) return false;
    const auto& registered = Graphics().DefaultFontGlyphs;
    const BitmapFont& font = registered ? *registered : TheBitmapFont();
    bool visible = false;
    long long left = x;
    for (const char ch : text) {
        if (left >= ScreenWidth) break;
        if (left + cell > 0) {
            visible = true;
            const auto& rows = font.Glyph(static_cast<unsigned char>(ch));
            for (int row = 0; row < 8; ++row) {
                const unsigned bits = rows[static_cast<std::size_t>(row)];
                for (int column = 0; column < 8; ++column) {
                    if (bits & (0x80u >> column)) FillBlock(left + column * size, y + row * size, size, color);
                }
            }
        }
        left += cell;
    }
    return visible;
}

bool DrawStrokeText(long long x, long long y, std::string_view text, const StrokeFont& font, int size, int color) {
    if (y >= ScreenHeight || y + Scaled(font.CellHeight - 1, size) < 0) return false;
    bool visible = false;
    long long pen = 0;  // in grid units from x
    for (const char ch : text) {
        const StrokeGlyph& glyph = font.Glyph(static_cast<unsigned char>(ch));
        const long long left = x + Scaled(pen, size);
        if (left >= ScreenWidth) break;
        // Points lie within a few hundred pixels of the screen from here
        // on, so the lines stay short and the casts are safe.
        if (x + Scaled(pen + MaxStrokeX, size) >= 0) {
            visible = true;
            int from_x = static_cast<int>(left);
            int from_y = static_cast<int>(y);
            for (const StrokeCommand& command : glyph.Strokes) {
                const int to_x = static_cast<int>(x + Scaled(pen + command.X, size));
                const int to_y = static_cast<int>(y + Scaled(command.Y, size));
                if (command.Draw) raster::ThinLine(from_x, from_y, to_x, to_y, color, 0xFFFF);
                from_x = to_x;
                from_y = to_y;
            }
        }
        pen += glyph.Advance;
    }
    return visible;
}

}  // namespace

void SetTextStyle(int font, int direction, int size) {
    GraphicsLibrary& library = Graphics();
    if (direction != HorizDir) {
        library.Result = grError;
        return;
    }
    if (font != DefaultFont) {
        if (font < 0 || static_cast<std::size_t>(font) >= library.Fonts.size()) {
            library.Result = grInvalidFontNum;
            return;
        }
        if (!library.Fonts[static_cast<std::size_t>(font)]) {
            library.Result = grFontNotFound;
            return;
        }
    }
    library.Drawing.Font = font;
    library.Drawing.Direction = direction;
    library.Drawing.CharSize = std::clamp(size, MinCharSize, MaxCharSize);
}

void OutTextXY(int x, int y, std::string_view text) {
    if (text.empty()) return;
    const DrawingState& drawing = Graphics().Drawing;
    bool drawn = false;
    if (UsesBitmapFont()) {
        drawn = DrawBitmapText(x, y, text, drawing.CharSize, drawing.Color);
    } else if (const StrokeFont* font = CurrentStrokeFont()) {
        drawn = DrawStrokeText(x, y, text, *font, drawing.CharSize, drawing.Color);
    }
    if (!drawn) return;
    TheMachine().GraphicsTexts.emplace_back(text);
    TheMachine().VideoChanged();
}

int TextWidth(std::string_view text) {
    const int size = Graphics().Drawing.CharSize;
    if (UsesBitmapFont()) return ClampToInt(static_cast<long long>(text.size()) * BitmapCell * size);
    const StrokeFont* font = CurrentStrokeFont();
    if (font == nullptr) return 0;
    long long advance = 0;
    for (const char ch : text) advance += font->Glyph(static_cast<unsigned char>(ch)).Advance;
    return ClampToInt(Scaled(advance, size));
}

int TextHeight(std::string_view) {
    const int size = Graphics().Drawing.CharSize;
    if (UsesBitmapFont()) return ClampToInt(BitmapCell * size);
    const StrokeFont* font = CurrentStrokeFont();
    return font == nullptr ? 0 : ClampToInt(Scaled(font->CellHeight, size));
}
