// SPDX-License-Identifier: MIT
#pragma once
// The assets built into the program: blobs that the asset compiler makes from
// the readable sources in assets/ at build time (the generated
// builtin_assets.cpp defines the first five).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/assets/assets.h"
#include "services/assets/level_pack.h"

std::span<const std::uint8_t> BuiltInCgaDriver();
std::span<const std::uint8_t> BuiltInBitmapFontData();
std::span<const std::uint8_t> BuiltInSansFont();
std::span<const std::uint8_t> BuiltInLittFont();
// The text of the ten levels (assets/zubzab.pack), checked by the compiler.
std::string_view BuiltInLevelPackText();

// The same levels as the compiler parsed them, as plain data, so that the
// program needs no parser for them (the page takes none in).
struct BuiltInOperation {
    LevelWord Word;
    std::int16_t Numbers[5];
    bool Centred;
    const char* Text;
    int Line;
};
struct BuiltInLevel {
    const BuiltInOperation* Operations;
    std::size_t Count;
    int Line;
};
struct BuiltInPackData {
    const char* Name;
    const char* Sha256;
    const BuiltInLevel* Levels;
    std::size_t Count;
};
const BuiltInPackData& BuiltInLevelPackData();

// The ten levels, made once from that data.
const LevelPack& BuiltInLevelPack();

// The 8x8 font of the text screen, and of the graphics services until the
// game registers it, parsed once from its blob (blank when that is damaged).
const BitmapFont& TheBitmapFont();
