// SPDX-License-Identifier: MIT
#include "hosts/common/rgb_picture.h"

// Draws the frame into a fresh Picture with all rows marked, then splits each packed pixel into
// red, green and blue bytes. The size depends on the frame's mode, so it is read only after
// Update. Text frames are wrapped in a Frame and take the same path.
RgbPicture RgbPictureOf(const Frame& frame, bool drawCursor) {
    Picture picture;
    ChangedRows all;
    all.MarkAll();
    picture.Update(frame, all, drawCursor);
    const PicturePixels pixels = picture.Pixels();
    RgbPicture result{pixels.Width, pixels.Height, std::vector<std::uint8_t>(static_cast<std::size_t>(pixels.Width * pixels.Height * 3))};
    std::uint8_t* out = result.Rgb.data();
    for (int y = 0; y < pixels.Height; ++y) {
        for (int x = 0; x < pixels.Width; ++x) {
            const std::uint32_t rgb = pixels.At(x, y);
            *out++ = static_cast<std::uint8_t>(rgb >> 16);
            *out++ = static_cast<std::uint8_t>(rgb >> 8);
            *out++ = static_cast<std::uint8_t>(rgb);
        }
    }
    return result;
}

RgbPicture RgbPictureOf(const TextFrame& frame, bool drawCursor) { return RgbPictureOf(Frame{frame, 0}, drawCursor); }
