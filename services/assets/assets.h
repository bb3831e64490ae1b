// SPDX-License-Identifier: MIT
#pragma once
// The assets the graphics services use: the CGA driver description, the 8x8
// bitmap font and the two stroked fonts. Their readable sources live in
// assets/; the asset compiler turns each into a checked binary blob that is
// compiled into the program. The parsers below accept a blob only when its
// format, version, sizes and checksum are right and the asset keeps the
// rules of asset_rules.h; the encoders write the blob of an asset that
// keeps them, which the parsers then read back as it was.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/machine.h"

struct DriverMode {
    std::string Name;
    int Width = 0;
    int Height = 0;
    int Colours = 0;
    std::array<Rgb, 4> Palette{};
};

struct DriverDescription {
    std::string Name;  // "CGA"
    int Number = 0;    // the driver number InitGraph is called with
    std::vector<DriverMode> Modes;  // indexed by mode number
};

struct BitmapFont {
    static constexpr int First = 32;
    static constexpr int Last = 126;
    // Rows top first, bit 7 the leftmost column.
    std::array<std::array<std::uint8_t, 8>, Last - First + 1> Glyphs{};
    // Characters outside 32..126 draw as a blank cell.
    const std::array<std::uint8_t, 8>& Glyph(unsigned char c) const;
};

// A stroked glyph: pen moves on a grid at the font's design size (size 4),
// x to the right from the glyph's left edge, y down from the top of the
// character cell.
struct StrokeCommand {
    bool Draw = false;  // false: move the pen; true: draw a line to the point
    std::int8_t X = 0;
    std::int8_t Y = 0;
};

struct StrokeGlyph {
    std::uint8_t Advance = 0;  // width in grid units, spacing included
    std::vector<StrokeCommand> Strokes;
};

struct StrokeFont {
    std::string Name;     // "SANS" or "LITT"
    int Number = 0;       // the font number SetTextStyle selects it by
    int CellHeight = 0;   // grid rows from the top of the cell to the lowest descender
    int CapHeight = 0;
    int Baseline = 0;     // grid row of the baseline, from the top
    std::array<StrokeGlyph, BitmapFont::Last - BitmapFont::First + 1> Glyphs{};
    const StrokeGlyph& Glyph(unsigned char c) const;  // outside 32..126: the blank
};

std::optional<DriverDescription> ParseDriver(std::span<const std::uint8_t> data);
std::optional<BitmapFont> ParseBitmapFont(std::span<const std::uint8_t> data);
std::optional<StrokeFont> ParseStrokeFont(std::span<const std::uint8_t> data);

std::vector<std::uint8_t> EncodeDriver(const DriverDescription& driver);
std::vector<std::uint8_t> EncodeBitmapFont(const BitmapFont& font);
std::vector<std::uint8_t> EncodeStrokeFont(const StrokeFont& font);
