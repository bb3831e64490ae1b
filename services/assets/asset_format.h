// SPDX-License-Identifier: MIT
#pragma once
// The container of a built-in asset, shared by the asset compiler that
// writes it and the parsers that read it. All numbers are little-endian.
//
//   offset  size  field
//   0       4     magic "ZZAS"
//   4       1     kind (AssetKind)
//   5       1     format version of that kind
//   6       2     reserved, 0
//   8       4     payload size in bytes
//   12      n     payload
//   12+n    4     CRC-32 of bytes 0 .. 12+n-1
//
// A blob is exactly 16 + n bytes long; anything else is not a blob.
//
// Payloads (strings are a length byte followed by that many bytes):
//   driver:      name, number u8, mode count u8, then per mode:
//                name, width u16, height u16, colours u8 (2 or 4),
//                colours x (r, g, b)
//   bitmap font: first u8 (32), last u8 (126), rows u8 (8),
//                then 8 row bytes per character, top row first
//   stroke font: name, number u8, cell height u8, cap height u8,
//                baseline u8, first u8 (32), last u8 (126), then per
//                character: advance u8, command count u16, and per
//                command: op u8 (0 move, 1 draw), x i8, y i8

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "services/assets/crc32.h"

namespace asset_format {

inline constexpr std::array<std::uint8_t, 4> Magic{'Z', 'Z', 'A', 'S'};
inline constexpr std::size_t HeaderSize = 12;
inline constexpr std::size_t TrailerSize = 4;

enum class AssetKind : std::uint8_t { Driver = 1, BitmapFont = 2, StrokeFont = 3 };

inline constexpr std::uint8_t DriverVersion = 1;
inline constexpr std::uint8_t BitmapFontVersion = 1;
inline constexpr std::uint8_t StrokeFontVersion = 1;

inline constexpr std::uint8_t OpMove = 0;
inline constexpr std::uint8_t OpDraw = 1;

inline constexpr std::uint8_t VersionOf(AssetKind kind) {
    switch (kind) {
        case AssetKind::Driver: return DriverVersion;
        case AssetKind::BitmapFont: return BitmapFontVersion;
        case AssetKind::StrokeFont: return StrokeFontVersion;
    }
    return 0;
}

// Wraps a payload in the container: header, payload, checksum.
inline std::vector<std::uint8_t> Seal(AssetKind kind, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> blob(Magic.begin(), Magic.end());
    blob.push_back(static_cast<std::uint8_t>(kind));
    blob.push_back(VersionOf(kind));
    blob.push_back(0);
    blob.push_back(0);
    const auto size = static_cast<std::uint32_t>(payload.size());
    for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<std::uint8_t>(size >> shift));
    blob.insert(blob.end(), payload.begin(), payload.end());
    const std::uint32_t crc = Crc32(blob);
    for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<std::uint8_t>(crc >> shift));
    return blob;
}

}  // namespace asset_format
