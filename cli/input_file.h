// SPDX-License-Identifier: MIT
#pragma once
// The files a program reads for its user (a key file, an asset source), read
// with bounds: a file that never ends (/dev/zero) is refused at a size, and
// a FIFO or a terminal that nothing comes through is given up after a
// while, so that no input can hold a program for ever or fill its memory.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// No real key file or asset source comes near it.
inline constexpr std::size_t MaxInputFileBytes = 64 * 1024 * 1024;

// How long a FIFO, a pipe or a terminal may stay silent before a read of
// it is given up: long enough for a program that writes it to start.
inline constexpr std::chrono::milliseconds InputSilenceBound{10'000};

// The mark that some editors put at the start of a UTF-8 text file. It says
// nothing a reader needs, and every reader of a text takes it as nothing.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(ByteOrderMark) ? text.substr(ByteOrderMark.size()) : text;
}

struct InputLimits {
    std::size_t MaxBytes = MaxInputFileBytes;
    std::string_view What = "a file";  // for the message: "the most a key file may hold"
    std::chrono::milliseconds Silence = InputSilenceBound;
};

// The whole of the file at `path` into `contents`. On failure a message
// naming the path: "cannot read \"p\": No such file or directory",
// "cannot read \"p\": it is a directory", "cannot read \"p\": nothing came
// through it for 10 s", "\"p\" is larger than 64 MiB, the most a key file
// may hold".
std::optional<std::string> ReadInputFile(const std::string& path, std::string& contents, const InputLimits& limits = {});

// The message for a file beyond `limits`: "\"p\" is larger than 64 MiB, the
// most a key file may hold"; a bound under a mebibyte is said in KiB.
std::string InputTooLarge(const std::string& path, const InputLimits& limits);
