// SPDX-License-Identifier: MIT
#pragma once
// Windows' own calls take paths as wide characters; the program's paths are
// in the code page of the process (UTF-8 where the manifest says so).

#include <string>

std::wstring Wide(const std::string& path);
std::string Narrow(const std::wstring& path);
