// SPDX-License-Identifier: MIT
#pragma once
// CRC-32 (reflected, polynomial EDB88320), as PNG and zip use it: the asset
// blobs' checksums.

#include <cstdint>
#include <span>

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
