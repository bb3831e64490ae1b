// SPDX-License-Identifier: MIT
#include "cli/arguments.h"

// Copies what follows argv[0]; an argc below 1 gives an empty list.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    if (argc < 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}
