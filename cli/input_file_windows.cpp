// SPDX-License-Identifier: MIT
// Input files of input_file.h in Windows' terms: read in binary, to the
// same limit of size. A pipe that says nothing is waited for by the clock,
// by looking at what it holds.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "cli/input_file.h"
#include "cli/quoted.h"
#include "cli/wide_path_windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t Piece = 1 << 16;

std::string CannotRead(const std::string& path, const std::string& why) {
    return "cannot read " + Quoted(path) + ": " + why;
}

// Waits until the pipe behind `fd` holds something or has ended; false
// when nothing came before `deadline`. Anything else is read at once.
bool WaitForInput(int fd, Clock::time_point deadline) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (GetFileType(handle) != FILE_TYPE_PIPE) return true;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::optional<std::string> ReadInputFile(const std::string& path, std::string& contents, const InputLimits& limits) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return CannotRead(path, "it is a directory");
    }
    const int fd = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return CannotRead(path, std::strerror(errno));
    std::string read;
    std::optional<std::string> problem;
    // Up to one byte past the limit, so that an endless file is refused.
    while (read.size() <= limits.MaxBytes) {
        if (!WaitForInput(fd, Clock::now() + limits.Silence)) {
            const auto seconds = std::chrono::ceil<std::chrono::seconds>(limits.Silence).count();
            problem = CannotRead(path, "nothing came through it for " + std::to_string(seconds) + " s");
            break;
        }
        const std::size_t before = read.size();
        read.resize(before + Piece);
        const int got = _read(fd, read.data() + before, static_cast<unsigned>(Piece));
        read.resize(before + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got == 0) break;
        if (got < 0) {
            problem = CannotRead(path, std::strerror(errno));
            break;
        }
    }
    _close(fd);
    if (problem) return problem;
    if (read.size() > limits.MaxBytes) {
        return InputTooLarge(path, limits);
    }
    contents = std::move(read);
    return std::nullopt;
}
