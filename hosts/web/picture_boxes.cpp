// SPDX-License-Identifier: MIT
#include "hosts/web/picture_boxes.h"

#include <algorithm>
#include <cstring>

// Turns rows of 0x00RRGGBB pixels into RGBA bytes and notes, per row, the span where they differ
// from the bytes already held. Reset must come first, since it sizes the two vectors that
// ConvertRow indexes without a check. TakeBoxes merges the row spans into boxes and clears them;
// after a Reset it ignores them once and gives the whole picture.
void PictureBoxes::Reset(int width, int height) {
    width_ = width;
    height_ = height;
    rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    changed_.assign(static_cast<std::size_t>(height), Span{});
    whole_ = true;
}

void PictureBoxes::ConvertRow(int y, const std::uint32_t* pixels) {
    std::uint8_t* out = &rgba_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4];
    int left = width_;
    int end = 0;
    for (int x = 0; x < width_; ++x, out += 4) {
        const std::uint32_t pixel = pixels[x];  // 0x00RRGGBB
        const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                      static_cast<std::uint8_t>(pixel), 0xFF};
        if (std::memcmp(out, rgba, sizeof rgba) == 0) continue;
        std::memcpy(out, rgba, sizeof rgba);
        left = std::min(left, x);
        end = x + 1;
    }
    if (end == 0) return;
    Span& row = changed_[static_cast<std::size_t>(y)];
    // A row converted twice before the boxes are taken keeps one span over both changes: {10, 12}
    // and then {40, 41} give {10, 41}.
    row = row.End == row.Left ? Span{left, end} : Span{std::min(row.Left, left), std::max(row.End, end)};
}

std::span<const PictureBox> PictureBoxes::TakeBoxes() {
    boxes_.clear();
    if (whole_) {
        if (width_ > 0 && height_ > 0) boxes_.push_back({0, 0, width_, height_});
    } else {
        int bottom = -RowsApart - 1;  // of the open box: the row after its last
        Span open{};
        int top = 0;
        const auto close = [&] {
            if (open.End > open.Left) boxes_.push_back({open.Left, top, open.End - open.Left, bottom - top});
        };
        for (int y = 0; y < height_; ++y) {
            const Span row = changed_[static_cast<std::size_t>(y)];
            if (row.End == row.Left) continue;
            // Counts the unchanged rows in between: after a change in row 10 bottom is 11, so row
            // 19 still joins the box and row 20 starts another.
            if (open.End > open.Left && y - bottom <= RowsApart) {
                open = {std::min(open.Left, row.Left), std::max(open.End, row.End)};
            } else {
                close();
                open = row;
                top = y;
            }
            bottom = y + 1;
        }
        close();
    }
    whole_ = false;
    std::fill(changed_.begin(), changed_.end(), Span{});
    return boxes_;
}
