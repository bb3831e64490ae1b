#include "hosts/common/frame_image.h"

RgbImage RenderFrame(const Frame& frame, bool drawCursor) {
    FramePicture picture;
    ChangedRows all;
    all.MarkAll();
    picture.Update(frame, all, drawCursor);
    const PictureView view = picture.View();
    RgbImage image{view.Width, view.Height, std::vector<std::uint8_t>(static_cast<std::size_t>(view.Width * view.Height * 3))};
    std::uint8_t* out = image.Rgb.data();
    for (int y = 0; y < view.Height; ++y) {
        for (int x = 0; x < view.Width; ++x) {
            const std::uint32_t rgb = view.At(x, y);
            *out++ = static_cast<std::uint8_t>(rgb >> 16);
            *out++ = static_cast<std::uint8_t>(rgb >> 8);
            *out++ = static_cast<std::uint8_t>(rgb);
        }
    }
    return image;
}

RgbImage RenderTextScreen(const TextFrame& screen, bool drawCursor) { return RenderFrame(Frame{screen, 0}, drawCursor); }
