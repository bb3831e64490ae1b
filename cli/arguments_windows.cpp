// SPDX-License-Identifier: MIT
// The narrow argv of a Windows program is in the process's code page, which
// cannot hold every name; the wide command line can, split by the system's
// own rules.

#include <windows.h>

#include <shellapi.h>

#include "cli/arguments.h"
#include "cli/wide_path_windows.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return argc < 1 ? std::vector<std::string>{} : std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}
