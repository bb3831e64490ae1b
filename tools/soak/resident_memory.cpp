// SPDX-License-Identifier: MIT
#include "tools/soak/resident_memory.h"

#include <unistd.h>

#include <fstream>

// Multiplies the second number in /proc/self/statm, a page count, by the page size, taking 4096
// when sysconf gives none.
std::uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t sizePages = 0;
    std::uint64_t residentPages = 0;
    if (!(statm >> sizePages >> residentPages)) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return residentPages * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}
