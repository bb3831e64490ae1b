// SPDX-License-Identifier: MIT
#pragma once
// Reads a PNG file for the tests, with zlib's inflate: its header, its image
// data as deflate gave it back, and, for 8-bit RGB, RGBA and indexed
// pictures (what the programs and scripts write), its pixels as RGB.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/common/png.h"

struct PngFile {
    int Width = 0;
    int Height = 0;
    int Depth = 0;
    int ColourType = 0;
    int Interlace = 0;
    std::vector<std::uint8_t> Palette;    // PLTE, RGB triples
    std::vector<std::uint8_t> Scanlines;  // the inflated IDAT: a filter byte before each row
    std::size_t Bytes = 0;                // the whole file's

    // Bits of one pixel: the depth times the samples of the colour type.
    int PixelBits() const {
        const int samples = ColourType == 2 ? 3 : ColourType == 4 ? 2 : ColourType == 6 ? 4 : 1;
        return Depth * samples;
    }
    std::size_t Stride() const { return (static_cast<std::size_t>(Width) * PixelBits() + 7) / 8; }
    // What stored deflate blocks would hold: every row with its filter byte.
    std::size_t ScanlineBytes() const { return (Stride() + 1) * static_cast<std::size_t>(Height); }
};

namespace png_reader {

inline std::uint32_t Big32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

inline int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace png_reader

// The file read, or what is wrong with it in `fault`: no signature, a chunk
// cut short or with a wrong CRC, no header, image data that does not
// inflate to exactly the rows the header gives.
inline std::optional<PngFile> ReadPng(std::span<const std::uint8_t> bytes, std::string& fault) {
    using png_reader::Big32;
    constexpr std::array<std::uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(Signature.begin(), Signature.end(), bytes.begin())) {
        fault = "no PNG signature";
        return std::nullopt;
    }
    PngFile png;
    png.Bytes = bytes.size();
    std::vector<std::uint8_t> compressed;
    bool header = false, end = false;
    for (std::size_t at = 8; !end;) {
        if (at + 12 > bytes.size()) {
            fault = "the file ends before its IEND chunk";
            return std::nullopt;
        }
        const std::size_t length = Big32(bytes, at);
        if (length > bytes.size() - at - 12) {
            fault = "a chunk longer than the file";
            return std::nullopt;
        }
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const auto body = bytes.subspan(at + 8, length);
        const auto crc = static_cast<std::uint32_t>(crc32(0, bytes.data() + at + 4, static_cast<uInt>(length + 4)));
        if (crc != Big32(bytes, at + 8 + length)) {
            fault = "chunk " + type + " has a wrong CRC";
            return std::nullopt;
        }
        if (type == "IHDR" && length == 13) {
            png.Width = static_cast<int>(Big32(body, 0));
            png.Height = static_cast<int>(Big32(body, 4));
            png.Depth = body[8];
            png.ColourType = body[9];
            png.Interlace = body[12];
            header = true;
        } else if (type == "PLTE") {
            png.Palette.assign(body.begin(), body.end());
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), body.begin(), body.end());
        } else if (type == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    if (!header || png.Interlace != 0) {
        fault = header ? "interlaced" : "no IHDR chunk";
        return std::nullopt;
    }
    // One byte more than the rows: data that inflates to more does not fit.
    png.Scanlines.resize(png.ScanlineBytes() + 1);
    uLongf size = static_cast<uLongf>(png.Scanlines.size());
    const int status = uncompress(png.Scanlines.data(), &size, compressed.data(), static_cast<uLong>(compressed.size()));
    if (status != Z_OK || size != png.ScanlineBytes()) {
        fault = "the image data does not inflate to the header's rows (zlib status " + std::to_string(status) + ", " +
                std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    png.Scanlines.resize(size);
    return png;
}

// The pixels of an 8-bit RGB, RGBA or indexed file as RGB, every filter undone.
inline std::optional<RgbPicture> PixelsOf(const PngFile& png, std::string& fault) {
    const int samples = png.ColourType == 2 ? 3 : png.ColourType == 6 ? 4 : png.ColourType == 3 ? 1 : 0;
    if (png.Depth != 8 || samples == 0) {
        fault = "not 8-bit RGB, RGBA or indexed";
        return std::nullopt;
    }
    const std::size_t stride = png.Stride();
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(png.Height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(png.Height); ++y) {
        const std::uint8_t filter = png.Scanlines[y * (stride + 1)];
        if (filter > 4) {
            fault = "filter " + std::to_string(filter) + " in row " + std::to_string(y);
            return std::nullopt;
        }
        for (std::size_t x = 0; x < stride; ++x) {
            const int a = x >= static_cast<std::size_t>(samples) ? rows[y * stride + x - samples] : 0;
            const int b = y > 0 ? rows[(y - 1) * stride + x] : 0;
            const int c = x >= static_cast<std::size_t>(samples) && y > 0 ? rows[(y - 1) * stride + x - samples] : 0;
            const std::array<int, 5> predictor{0, a, b, (a + b) / 2, png_reader::Paeth(a, b, c)};
            rows[y * stride + x] = static_cast<std::uint8_t>(png.Scanlines[y * (stride + 1) + 1 + x] + predictor[filter]);
        }
    }
    RgbPicture picture{.Width = png.Width, .Height = png.Height};
    const std::size_t pixels = static_cast<std::size_t>(png.Width) * static_cast<std::size_t>(png.Height);
    picture.Rgb.reserve(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        if (samples == 1) {
            const std::size_t entry = rows[i] * std::size_t{3};
            if (entry + 3 > png.Palette.size()) {
                fault = "a colour beyond the palette";
                return std::nullopt;
            }
            picture.Rgb.insert(picture.Rgb.end(), png.Palette.begin() + static_cast<std::ptrdiff_t>(entry),
                               png.Palette.begin() + static_cast<std::ptrdiff_t>(entry + 3));
        } else {
            const auto pixel = rows.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(samples));
            picture.Rgb.insert(picture.Rgb.end(), pixel, pixel + 3);
        }
    }
    return picture;
}
