// SPDX-License-Identifier: MIT
// make-icon: the desktop icon, drawn from the game's own sprites. It draws
// the title screen on a fresh machine, takes the ball and the paddle that
// the title captures, and puts the ball above the paddle on a black square
// in the CGA colours, framed in the title's magenta. The maskable icon,
// which an installed page's system cuts to its own shape, has no frame
// and keeps the drawing inside the circle every such shape holds.
//
//   make-icon [--maskable] SIZE OUT.png      SIZE 16..1024 pixels square

#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/registration.h"
#include "game/state.h"
#include "game/title.h"
#include "hosts/common/png.h"
#include "hosts/headless/headless_run.h"

namespace {

constexpr int MinSize = 16;
constexpr int MaxSize = 1024;
constexpr int FrameColour = 2;  // the title's frame
constexpr std::uint64_t VirtualMsAllowed = 10'000;
constexpr unsigned RealSecondsAllowed = 60;

extern "C" void GaveUp(int) {
    static const char message[] = "make-icon: drawing the title screen took too long; given up\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

// A drawing in colour numbers 0..3, as the game draws on its screen.
struct Drawing {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Colours;

    Drawing(int width, int height)
        : Width(width), Height(height), Colours(static_cast<std::size_t>(width * height), 0) {}
    std::uint8_t& At(int x, int y) { return Colours[static_cast<std::size_t>(y * Width + x)]; }
    std::uint8_t At(int x, int y) const { return Colours[static_cast<std::size_t>(y * Width + x)]; }
};

void Paste(Drawing& drawing, int left, int top, const Image& image) {
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const std::uint8_t colour = image.Pixels[static_cast<std::size_t>(y * image.Width + x)];
            if (colour != 0) drawing.At(left + x, top + y) = colour;
        }
    }
}

// The part of `drawing` that is not background.
Drawing Trimmed(const Drawing& drawing) {
    int left = drawing.Width, right = -1, top = drawing.Height, bottom = -1;
    for (int y = 0; y < drawing.Height; ++y) {
        for (int x = 0; x < drawing.Width; ++x) {
            if (drawing.At(x, y) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return Drawing(1, 1);
    Drawing trimmed(right - left + 1, bottom - top + 1);
    for (int y = 0; y < trimmed.Height; ++y) {
        for (int x = 0; x < trimmed.Width; ++x) trimmed.At(x, y) = drawing.At(left + x, top + y);
    }
    return trimmed;
}

// The ball on its way down to the paddle's apex, as on the title screen:
// one diagonal step per row, a few steps before it lands.
Drawing BallAbovePaddle(const Image& ball, const Image& paddle) {
    constexpr int StepsToApex = 4;
    const int apexX = paddle.Width / 2;
    Drawing drawing(paddle.Width + ball.Width, ball.Height + StepsToApex + paddle.Height);
    const int paddleTop = ball.Height + StepsToApex - 1;
    Paste(drawing, 0, paddleTop, paddle);
    Paste(drawing, apexX - ball.Width - StepsToApex + 1, 0, ball);
    return Trimmed(drawing);
}

// CGA pixels are 1.2 times as tall as wide; whole-number scales in each
// direction keep them crisp.
int TallScale(int scale) { return (scale * 6 + 2) / 5; }

RgbPicture Render(const Drawing& drawing, int size, const std::array<Rgb, 4>& palette);

// `drawing` centred on a black `size` square, each pixel a block of whole
// pixels, its top left corner on a multiple of `grid`. A square too small
// for even one pixel per pixel gets the drawing at twice its size with
// every 2x2 block averaged; the ball sits at even columns and rows of the
// drawing, so on that grid it stays one pixel at full brightness.
RgbPicture Centred(const Drawing& drawing, int size, const std::array<Rgb, 4>& palette, int grid = 1) {
    int scale = 0;
    while (drawing.Width * (scale + 1) <= size && drawing.Height * TallScale(scale + 1) <= size) ++scale;
    if (scale == 0) {
        const RgbPicture large = Centred(drawing, size * 2, palette, 2);
        RgbPicture small{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 3))};
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy) {
                        for (int dx = 0; dx < 2; ++dx) {
                            sum += large.Rgb[static_cast<std::size_t>(((2 * y + dy) * large.Width + 2 * x + dx) * 3 + c)];
                        }
                    }
                    small.Rgb[static_cast<std::size_t>((y * size + x) * 3 + c)] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        return small;
    }
    const int scaleY = TallScale(scale);
    const int left = (size - drawing.Width * scale) / 2 / grid * grid;
    const int top = (size - drawing.Height * scaleY) / 2 / grid * grid;
    Drawing canvas(size, size);
    for (int y = 0; y < drawing.Height * scaleY; ++y) {
        for (int x = 0; x < drawing.Width * scale; ++x) canvas.At(left + x, top + y) = drawing.At(x / scale, y / scaleY);
    }
    return Render(canvas, size, palette);
}

RgbPicture Render(const Drawing& drawing, int size, const std::array<Rgb, 4>& palette) {
    RgbPicture picture{size, size, {}};
    picture.Rgb.reserve(static_cast<std::size_t>(size * size * 3));
    for (const std::uint8_t colour : drawing.Colours) {
        const Rgb rgb = palette[colour & 3];
        picture.Rgb.insert(picture.Rgb.end(), {rgb.R, rgb.G, rgb.B});
    }
    return picture;
}

// The icon: the drawing inside a border as thick as one pixel in 64, in
// the colour of the title's frame.
RgbPicture Icon(const Drawing& drawing, int size, const std::array<Rgb, 4>& palette) {
    const int border = std::max(1, size / 64);
    const int inner = size - 2 * border;
    const RgbPicture content = Centred(drawing, inner, palette);
    const Rgb edge = palette[FrameColour];
    RgbPicture icon{size, size, {}};
    icon.Rgb.reserve(static_cast<std::size_t>(size * size * 3));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool inside = x >= border && x < size - border && y >= border && y < size - border;
            if (!inside) {
                icon.Rgb.insert(icon.Rgb.end(), {edge.R, edge.G, edge.B});
                continue;
            }
            const auto* rgb = &content.Rgb[static_cast<std::size_t>(((y - border) * inner + x - border) * 3)];
            icon.Rgb.insert(icon.Rgb.end(), rgb, rgb + 3);
        }
    }
    return icon;
}

// The maskable icon: the drawing on black to the edges, within the
// middle square of the safe circle (four fifths of the icon across).
RgbPicture MaskableIcon(const Drawing& drawing, int size, const std::array<Rgb, 4>& palette) {
    const int inner = size * 4 / 5 * 707 / 1000;
    const RgbPicture content = Centred(drawing, inner, palette);
    const int offset = (size - inner) / 2;
    RgbPicture icon = Render(Drawing(size, size), size, palette);
    for (int y = 0; y < inner; ++y) {
        const auto* from = &content.Rgb[static_cast<std::size_t>(y * inner * 3)];
        std::copy(from, from + inner * 3, &icon.Rgb[static_cast<std::size_t>(((y + offset) * size + offset) * 3)]);
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    const bool maskable = argc == 4 && std::string(argv[1]) == "--maskable";
    if (argc != 3 && !maskable) {
        std::fputs("usage: make-icon [--maskable] SIZE OUT.png   (SIZE 16..1024)\n", stderr);
        return 2;
    }
    const char* sizeText = argv[argc - 2];
    const char* out = argv[argc - 1];
    char* end = nullptr;
    const long size = std::strtol(sizeText, &end, 10);
    if (end == sizeText || *end != '\0' || size < MinSize || size > MaxSize) {
        std::fprintf(stderr, "make-icon: bad size '%s' (expected %d..%d)\n", sizeText, MinSize, MaxSize);
        return 2;
    }

    // The build must never hang on this: the drawing takes no virtual time
    // at all, and a few real seconds at most.
    std::signal(SIGALRM, GaveUp);
    alarm(RealSecondsAllowed);

    // The title screen is drawn by the game itself, so the icon's sprites
    // are the ones the player plays with.
    HeadlessRun run({.UntilMs = VirtualMsAllowed});
    bool drawn = false;
    run.Run([&drawn] {
        RegisterGraphics();
        DrawTitleScreen();
        drawn = true;
    });
    if (!drawn || Game.BallSprite.Pixels.empty() || Game.PaddleSprite.Pixels.empty()) {
        std::fputs("make-icon: the title screen could not be drawn (the built-in driver or fonts do not register)\n", stderr);
        return 1;
    }

    const Drawing drawing = BallAbovePaddle(Game.BallSprite, Game.PaddleSprite);
    const auto& palette = run.Hardware().Palette;
    const RgbPicture icon = maskable ? MaskableIcon(drawing, static_cast<int>(size), palette)
                                     : Icon(drawing, static_cast<int>(size), palette);
    if (!WritePng(out, icon)) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
