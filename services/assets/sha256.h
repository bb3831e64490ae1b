// SPDX-License-Identifier: MIT
#pragma once
// SHA-256, for naming a level pack by its text in a recording: the digest
// of the bytes, and the same as 64 lower-case hex digits.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

std::array<std::uint8_t, 32> Sha256(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
