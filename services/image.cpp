// SPDX-License-Identifier: MIT
// Single pixels and captured images.
#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "services/service_scope.h"

namespace {

// Sprites are a few dozen pixels wide: short rows are copied as two
// overlapping fixed-size moves instead of calling out for each row.
void CopyRow(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
    // Two 16-byte moves cover any count from 16 to 32, the second ending exactly on the row's last
    // byte. For 20 bytes they write 0..15 and 4..19; the shared bytes get the same values twice. A
    // count below 16 would put the second move's start before the row.
    if (count >= 16 && count <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8 && count < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else {
        // Rows under 8 or over 32 bytes have no fixed-size pair that covers them.
        std::memcpy(to, from, count);
    }
}

}  // namespace

void PutPixel(int x, int y, int color) {
    raster::Plot(x, y, color);
    TheMachine().VideoChanged();
}

int GetPixel(int x, int y) {
    // The cast turns a negative coordinate into a huge unsigned number, so one comparison per axis
    // rejects both ends.
    if (static_cast<unsigned>(x) >= unsigned{ScreenWidth} || static_cast<unsigned>(y) >= unsigned{ScreenHeight})
        return 0;
    return TheMachine().Pixel(x, y);
}

// The corners may come in any order and both belong to the image. Parts beyond the screen are
// stored as 0, because GetPixel returns 0 there.
void GetImage(int x1, int y1, int x2, int y2, Image& image) {
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    // Widened before subtracting, since the distance between two ints can overflow an int. Columns
    // 10 to 12 give a width of 3.
    const long long width = static_cast<long long>(std::max(x1, x2)) - left + 1;
    const long long height = static_cast<long long>(std::max(y1, y2)) - top + 1;
    // Nothing larger than the screen is worth keeping; refuse absurd sizes.
    if (width > 4 * ScreenWidth || height > 4 * ScreenHeight) {
        // The caller's image keeps its former size and pixels.
        Graphics().Result = grError;
        return;
    }
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Pixels.assign(static_cast<std::size_t>(width * height), 0);
    for (int row = 0; row < image.Height; ++row)
        for (int column = 0; column < image.Width; ++column)
            image.Pixels[static_cast<std::size_t>(row * image.Width + column)] =
                static_cast<std::uint8_t>(GetPixel(left + column, top + row));
}

void PutImage(int x, int y, const Image& image, int mode) {
    if (mode < CopyPut || mode > NotPut || image.Width < 0 || image.Height < 0 ||
        image.Pixels.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) {
        Graphics().Result = grError;
        return;
    }
    // The visible part of the image, in its own coordinates.
    const long long firstColumn = std::max(0LL, -static_cast<long long>(x));
    // One past the last visible column. A 20-wide image at x = -5 shows columns 5 up to 20; at x =
    // 310 it shows 0 up to 10.
    const long long lastColumn = std::min<long long>(image.Width, static_cast<long long>(ScreenWidth) - x);
    const long long firstRow = std::max(0LL, -static_cast<long long>(y));
    const long long lastRow = std::min<long long>(image.Height, static_cast<long long>(ScreenHeight) - y);
    // An empty image, or one wholly off the screen, fails this test, so no pointer is formed for
    // it.
    if (firstColumn < lastColumn && firstRow < lastRow) {
        const auto count = static_cast<std::size_t>(lastColumn - firstColumn);
        const auto rows = static_cast<std::size_t>(lastRow - firstRow);
        const auto stride = static_cast<std::size_t>(image.Width);
        const std::uint8_t* from = image.Pixels.data() + static_cast<std::size_t>(firstRow) * stride +
                                   static_cast<std::size_t>(firstColumn);
        std::uint8_t* to = TheMachine().Pixels.data() +
                           static_cast<std::size_t>((y + firstRow) * ScreenWidth + x + firstColumn);
        if (mode == CopyPut) {
            for (std::size_t row = 0; row < rows; ++row, from += stride, to += ScreenWidth) CopyRow(to, from, count);
        } else {
            for (std::size_t row = 0; row < rows; ++row, from += stride, to += ScreenWidth)
                for (std::size_t i = 0; i < count; ++i) {
                    switch (mode) {
                    // Putting the same image twice at one place in this mode restores the pixels
                    // that were there.
                    case XorPut: to[i] ^= from[i]; break;
                    case OrPut: to[i] |= from[i]; break;
                    case AndPut: to[i] &= from[i]; break;
                    // Only the two colour bits are kept after inverting, so colour 1 becomes 2 and
                    // 0 becomes 3.
                    default: to[i] = static_cast<std::uint8_t>(~from[i] & 3); break;
                    }
                }
        }
    }
    TheMachine().VideoChanged();
}
