// SPDX-License-Identifier: MIT
#pragma once
// The assets built into the program: blobs that the asset compiler makes from
// the readable sources in assets/ at build time (the generated
// builtin_assets.cpp defines the first five).

#include <cstdint>
#include <memory>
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

// The ten levels, parsed once from that text.
std::shared_ptr<const LevelPack> BuiltInLevelPack();

// The 8x8 font of the text screen, and of the graphics services until the
// game registers it, parsed once from its blob (blank when that is damaged).
const BitmapFont& TheBitmapFont();
