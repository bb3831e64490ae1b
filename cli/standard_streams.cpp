// SPDX-License-Identifier: MIT
#include "cli/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Small pieces: a pipe or a terminal that says it has room takes one
// without blocking.
constexpr std::size_t Piece = 512;

bool IsClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

ClosedStreams OpenStandardStreams() {
    ClosedStreams closed{IsClosed(STDIN_FILENO), IsClosed(STDOUT_FILENO), IsClosed(STDERR_FILENO)};
    // open() takes the lowest free descriptor: each closed one in turn.
    for (const bool wasClosed : {closed.Input, closed.Output, closed.Error}) {
        if (wasClosed && ::open("/dev/null", O_RDWR) < 0) break;
    }
    return closed;
}

bool WriteWithin(int fd, std::string_view bytes, std::chrono::milliseconds bound) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + bound;
    while (!bytes.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno != EINTR) return false;
        if (polled <= 0) continue;
        const ssize_t wrote = ::write(fd, bytes.data(), std::min(bytes.size(), Piece));
        if (wrote < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

bool StreamIsTerminal(int fd) { return isatty(fd) == 1; }
