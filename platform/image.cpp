// Single pixels and captured images.
#include <algorithm>
#include <cstring>

#include "platform/graphics_state.h"
#include "platform/machine.h"

namespace {

// The ball reads pixels before every step and the paddle is redrawn at
// every paddle step, so these two are kept lean. The one machine never
// moves: its place is taken once.
Machine& screenMachine = TheMachine();

}  // namespace

void PutPixel(int x, int y, int color) {
    raster::Plot(x, y, color);
    screenMachine.VideoChanged();
}

int GetPixel(int x, int y) {
    if (static_cast<unsigned>(x) >= unsigned{ScreenWidth} || static_cast<unsigned>(y) >= unsigned{ScreenHeight})
        return 0;
    return screenMachine.Pixel(x, y);
}

void GetImage(int x1, int y1, int x2, int y2, Image& image) {
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const long long width = static_cast<long long>(std::max(x1, x2)) - left + 1;
    const long long height = static_cast<long long>(std::max(y1, y2)) - top + 1;
    // Nothing larger than the screen is worth keeping; refuse absurd sizes.
    if (width > 4 * ScreenWidth || height > 4 * ScreenHeight) {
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
    Machine& machine = screenMachine;
    // The visible part of the image, in its own coordinates.
    const long long firstColumn = std::max(0LL, -static_cast<long long>(x));
    const long long lastColumn = std::min<long long>(image.Width, static_cast<long long>(ScreenWidth) - x);
    const long long firstRow = std::max(0LL, -static_cast<long long>(y));
    const long long lastRow = std::min<long long>(image.Height, static_cast<long long>(ScreenHeight) - y);
    if (firstColumn < lastColumn) {
        const auto count = static_cast<std::size_t>(lastColumn - firstColumn);
        for (long long row = firstRow; row < lastRow; ++row) {
            const std::uint8_t* from = &image.Pixels[static_cast<std::size_t>(row * image.Width + firstColumn)];
            std::uint8_t* to = &machine.Pixel(static_cast<int>(x + firstColumn), static_cast<int>(y + row));
            switch (mode) {
            case CopyPut: std::memcpy(to, from, count); break;
            case XorPut: for (std::size_t i = 0; i < count; ++i) to[i] ^= from[i]; break;
            case OrPut: for (std::size_t i = 0; i < count; ++i) to[i] |= from[i]; break;
            case AndPut: for (std::size_t i = 0; i < count; ++i) to[i] &= from[i]; break;
            default: for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<std::uint8_t>(~from[i] & 3); break;
            }
        }
    }
    machine.VideoChanged();
}
