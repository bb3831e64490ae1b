// SPDX-License-Identifier: MIT
// libFuzzer entry point; the target itself is FuzzLevelPack (fuzz/fuzz_targets.h).

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto problem = FuzzLevelPack({data, size})) {
        std::fprintf(stderr, "FuzzLevelPack: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
