// SPDX-License-Identifier: MIT
#pragma once
// Windows' own calls take paths as wide characters; the programs' paths are
// UTF-8 (cli/arguments.h), whatever code page the process has.

#include <string>

std::wstring Wide(const std::string& path);
std::string Narrow(const std::wstring& path);
