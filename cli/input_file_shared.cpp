// SPDX-License-Identifier: MIT
// What an input file says the same way on every system.

#include "cli/input_file.h"
#include "cli/quoted.h"

std::string InputTooLarge(const std::string& path, const InputLimits& limits) {
    const std::string bound = limits.MaxBytes < (std::size_t{1} << 20) ? std::to_string(limits.MaxBytes >> 10) + " KiB"
                                                                       : std::to_string(limits.MaxBytes >> 20) + " MiB";
    return Quoted(path) + " is larger than " + bound + ", the most " + std::string(limits.What) + " may hold";
}
