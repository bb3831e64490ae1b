/*
 * Turns a text or graphics frame into an RGB image. RenderFrame has a new Picture draw it and
 * copies the pixels out as three bytes each; RenderTextScreen wraps its text screen in a Frame and
 * goes the same way.
 */
#include "hosts/common/frame_image.h"

RgbImage RenderFrame(const Frame& frame, bool drawCursor) {
    Picture picture;
    ChangedRows all;
    // A new Picture holds nothing of this frame yet, so every row counts as changed.
    all.MarkAll();
    picture.Update(frame, all, drawCursor);
    const PicturePixels pixels = picture.Pixels();
    RgbImage image{pixels.Width, pixels.Height, std::vector<std::uint8_t>(static_cast<std::size_t>(pixels.Width * pixels.Height * 3))};
    std::uint8_t* out = image.Rgb.data();
    for (int y = 0; y < pixels.Height; ++y) {
        for (int x = 0; x < pixels.Width; ++x) {
            const std::uint32_t rgb = pixels.At(x, y);
            *out++ = static_cast<std::uint8_t>(rgb >> 16);
            *out++ = static_cast<std::uint8_t>(rgb >> 8);
            *out++ = static_cast<std::uint8_t>(rgb);
        }
    }
    return image;
}

RgbImage RenderTextScreen(const TextFrame& screen, bool drawCursor) { return RenderFrame(Frame{screen, 0}, drawCursor); }
