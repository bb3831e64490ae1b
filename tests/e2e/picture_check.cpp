// SPDX-License-Identifier: MIT
// Checks a picture of the window, read back from the X server, against the
// frame that zubzab-sim drew for the same moment: the frame is scaled to the
// window's size by the window's own layout and scaler, and the two are
// compared pixel by pixel. Both pictures are binary PPM files (P6, as
// ImageMagick's convert writes them).
//
//   zubzab-picture-check FRAME.ppm WINDOW.ppm [--tolerance N] [--expected OUT.ppm]
//   zubzab-picture-check --layout WIDTHxHEIGHT
//
// Prints how many pixels differ by more than N steps in a channel (default
// 0) and the largest difference; exits 0 when none do, 1 when some do, 2 on
// bad input. With --layout, prints "X Y WIDTH HEIGHT", the rectangle that
// the picture fills in a window of that size, so that the window's tests
// measure against the window's own layout.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/picture_layout.h"
#include "hosts/common/picture_scaler.h"
#include "machine/machine.h"

namespace {

struct Picture {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB
};

bool ReadNumber(std::istream& in, int& value) {
    // Whitespace and # comments may come between the header's fields.
    for (;;) {
        const int c = in.peek();
        if (c == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            in.get();
        } else {
            break;
        }
    }
    return static_cast<bool>(in >> value);
}

std::optional<Picture> ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic(2, '\0');
    if (!in.read(magic.data(), 2) || magic != "P6") return std::nullopt;
    Picture picture;
    int maximum = 0;
    if (!ReadNumber(in, picture.Width) || !ReadNumber(in, picture.Height) || !ReadNumber(in, maximum)) return std::nullopt;
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > 10000 || picture.Height > 10000 || maximum != 255) {
        return std::nullopt;
    }
    in.get();  // the one whitespace before the samples
    std::vector<unsigned char> rgb(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return std::nullopt;
    picture.Pixels.resize(rgb.size() / 3);
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
        picture.Pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    }
    return picture;
}

bool WritePpm(const std::string& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.Width << ' ' << picture.Height << "\n255\n";
    for (const std::uint32_t pixel : picture.Pixels) {
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFFu); }

int Usage() {
    std::fprintf(stderr,
                 "usage: zubzab-picture-check FRAME.ppm WINDOW.ppm [--tolerance N] [--expected OUT.ppm]\n"
                 "       zubzab-picture-check --layout WIDTHxHEIGHT\n");
    return 2;
}

int PrintLayout(const std::string& size) {
    int width = 0, height = 0;
    char x = 0, rest = 0;
    if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' || width <= 0 ||
        height <= 0 || width > 100000 || height > 100000) {
        return Usage();
    }
    // The text screen's 640 columns and the graphics screen's 320 share
    // the one rectangle; only the prescale depends on the source.
    const PictureRect target = LayOutPicture(width, height, ScreenWidth, ScreenHeight).Target;
    std::printf("%d %d %d %d\n", target.X, target.Y, target.Width, target.Height);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--layout") return PrintLayout(argv[2]);
    if (argc < 3) return Usage();
    int tolerance = 0;
    std::string expectedPath;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--tolerance" && i + 1 < argc) {
            tolerance = std::atoi(argv[++i]);
        } else if (option == "--expected" && i + 1 < argc) {
            expectedPath = argv[++i];
        } else {
            return Usage();
        }
    }
    const auto frame = ReadPpm(argv[1]);
    const auto window = ReadPpm(argv[2]);
    if (!frame || !window) {
        std::fprintf(stderr, "zubzab-picture-check: %s is not a binary PPM picture\n", !frame ? argv[1] : argv[2]);
        return 2;
    }

    Picture expected{window->Width, window->Height, std::vector<std::uint32_t>(window->Pixels.size())};
    PictureScaler scaler;
    scaler.Prepare(window->Width, window->Height, frame->Width, frame->Height);
    scaler.DrawWhole({frame->Pixels.data(), frame->Width, frame->Height, frame->Width},
                     {expected.Pixels.data(), expected.Width, expected.Height, expected.Width, {}});
    if (!expectedPath.empty() && !WritePpm(expectedPath, expected)) {
        std::fprintf(stderr, "zubzab-picture-check: cannot write %s\n", expectedPath.c_str());
        return 2;
    }

    long long differing = 0;
    int largest = 0;
    int firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < expected.Pixels.size(); ++i) {
        int difference = 0;
        for (const int shift : {16, 8, 0}) {
            difference = std::max(difference, std::abs(Channel(expected.Pixels[i], shift) - Channel(window->Pixels[i], shift)));
        }
        largest = std::max(largest, difference);
        if (difference > tolerance) {
            if (differing++ == 0) {
                firstX = static_cast<int>(i % static_cast<std::size_t>(expected.Width));
                firstY = static_cast<int>(i / static_cast<std::size_t>(expected.Width));
            }
        }
    }
    std::printf("%dx%d from %dx%d: %lld pixels differ by more than %d, the largest difference %d", window->Width,
                window->Height, frame->Width, frame->Height, differing, tolerance, largest);
    if (differing > 0) std::printf(", the first at %d,%d", firstX, firstY);
    std::printf("\n");
    return differing == 0 ? 0 : 1;
}
