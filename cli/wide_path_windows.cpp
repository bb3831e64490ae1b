// SPDX-License-Identifier: MIT
#include "cli/wide_path_windows.h"

#include <windows.h>

// Converts paths between UTF-8 and UTF-16 by calling the Windows converter twice: once without a
// buffer to learn the length, then again to fill a string of that size.
std::wstring Wide(const std::string& path) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& path) {
    // The size is passed, so no terminator is counted; an empty path gives 0 and an empty string.
    const int length = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}
