// SPDX-License-Identifier: MIT
#pragma once
// The process's resident set size, as the kernel counts it.

#include <cstdint>

// Bytes resident now (from /proc/self/statm); 0 when it cannot be read.
std::uint64_t ResidentBytes();
