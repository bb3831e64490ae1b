// SPDX-License-Identifier: MIT
#include "hosts/common/picture.h"

#include <array>

#include "services/builtin_assets.h"

namespace {

// Frame rows become packed pixels in one buffer that both modes share, each laying it out at its
// own width. Update settles mode and size first, since RowsOf reads them, then draws the marked
// rows. Between updates SetCursor redraws one cell, judging by the lit state kept from the last
// text update or cursor change. Until the first Update the size is zero.
constexpr std::array<Rgb, 16> TextColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

std::uint32_t Packed(Rgb colour) {
    return (static_cast<std::uint32_t>(colour.R) << 16) | (static_cast<std::uint32_t>(colour.G) << 8) | colour.B;
}

bool CursorIn(const TextFrame& text, int column, int row) {
    return row == text.CursorRow && column == text.CursorColumn;
}

}  // namespace

// The mask keeps the index inside the table: 16 wraps to 0.
Rgb TextColourRgb(int colour) { return TextColours[static_cast<std::size_t>(colour & 15)]; }

// Room for the larger mode, 640 * 200 pixels; graphics needs half of that, so a mode change never
// resizes the buffer.
Picture::Picture() : pixels_(static_cast<std::size_t>(TextPictureWidth * TextPictureHeight)) {}

// Goes by the mode of the last Update: rows [2, 5) give Y 16 and height 24 in text, Y 2 and height
// 3 in graphics.
PictureRect Picture::RowsOf(int first, int end) const {
    const int scale = graphics_ ? 1 : 8;
    return {0, first * scale, width_, (end - first) * scale};
}

void Picture::Update(const Frame& frame, const ChangedRows& changed, bool cursorLit) {
    // Zero width marks the first call, which a text frame would otherwise pass as no change. After
    // a switch the old pixels lie at another row width, so all rows must be redrawn.
    const bool modeChanged = width_ == 0 || frame.IsGraphics() != graphics_;
    graphics_ = frame.IsGraphics();
    width_ = graphics_ ? ScreenWidth : TextPictureWidth;
    height_ = graphics_ ? ScreenHeight : TextPictureHeight;
    ChangedRows rows = changed;
    if (modeChanged) rows.MarkAll();
    if (graphics_) {
        rows.ForEachRun(ScreenHeight, [&](int first, int end) { DrawGraphicsRows(frame.Graphics(), first, end); });
        return;
    }
    cursorLit_ = cursorLit;
    const TextFrame& text = frame.Text();
    rows.ForEachRun(TextRows, [&](int first, int end) {
        for (int row = first; row < end; ++row) {
            for (int column = 0; column < TextColumns; ++column) {
                DrawTextCell(text, column, row, cursorLit && CursorIn(text, column, row));
            }
        }
    });
}

PictureRect Picture::SetCursor(const Frame& frame, bool cursorLit) {
    // If the frame has switched mode since the last Update, the buffer still has the other layout,
    // so nothing is drawn here.
    if (graphics_ || frame.IsGraphics() || cursorLit == cursorLit_) return {};
    cursorLit_ = cursorLit;
    const TextFrame& text = frame.Text();
    if (text.CursorColumn < 0 || text.CursorColumn >= TextColumns || text.CursorRow < 0 ||
        text.CursorRow >= TextRows) {
        return {};
    }
    DrawTextCell(text, text.CursorColumn, text.CursorRow, cursorLit);
    return {text.CursorColumn * 8, text.CursorRow * 8, 8, 8};
}

void Picture::DrawGraphicsRows(const GraphicsFrame& graphics, int first, int end) {
    std::array<std::uint32_t, 4> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = Packed(graphics.Palette[i]);
    for (int y = first; y < end; ++y) {
        const std::uint8_t* in = &graphics.Pixels[static_cast<std::size_t>(y * ScreenWidth)];
        std::uint32_t* out = &pixels_[static_cast<std::size_t>(y * ScreenWidth)];
        for (int x = 0; x < ScreenWidth; ++x) out[x] = palette[in[x] & 3u];
    }
}

void Picture::DrawTextCell(const TextFrame& text, int column, int row, bool cursor) {
    const TextCell& cell = text.Cell(column, row);
    const std::uint32_t fg = Packed(TextColourRgb(cell.Attribute & 0x0F));
    // The high four bits pick the background: attribute 0x1E is colour 14 on colour 1.
    const std::uint32_t bg = Packed(TextColourRgb(cell.Attribute >> 4));
    const auto& glyph = TheBitmapFont().Glyph(static_cast<unsigned char>(cell.Char));
    for (int y = 0; y < 8; ++y) {
        // The underline replaces the glyph's rows 6 and 7, so drawing the cell again without the
        // cursor brings them back.
        const unsigned bits = (cursor && y >= 6) ? 0xFFu : glyph[static_cast<std::size_t>(y)];
        std::uint32_t* out = &pixels_[static_cast<std::size_t>((row * 8 + y) * TextPictureWidth + column * 8)];
        for (unsigned mask = 0x80; mask != 0; mask >>= 1) *out++ = (bits & mask) != 0 ? fg : bg;
    }
}
