// SPDX-License-Identifier: MIT
#include "services/assets/crc32.h"

#include <array>

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    // Built once, on the first call: entry n is the effect of eight single-bit steps on the byte
    // n.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    // The final inversion cancels the initial value for empty input, which gives 0.
    return crc ^ 0xFFFFFFFFu;
}
