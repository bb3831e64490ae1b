// SPDX-License-Identifier: MIT
#pragma once
// A small PNG writer for screenshots, sheets and the icons: 8-bit RGB,
// compressed with zlib (the zubzab_png library; the window and the page
// write no PNG and so do without it).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A picture as 8-bit RGB, what a PNG file holds.
struct RgbPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;  // Width * Height * 3 bytes, row by row
};

std::vector<std::uint8_t> EncodePng(const RgbPicture& picture);
// The file put in place only when complete (cli/output_file.h). False when
// it could not be written.
bool WritePng(const std::string& path, const RgbPicture& picture);
