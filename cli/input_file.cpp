// SPDX-License-Identifier: MIT
#include "cli/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/quoted.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t Piece = 1 << 16;

std::string CannotRead(const std::string& path, const std::string& why) {
    return "cannot read " + Quoted(path) + ": " + why;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Waits until `fd` has something to read or says it has ended; false when
// nothing came before `deadline`.
bool WaitForInput(int fd, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left));
        if (polled > 0 || (polled < 0 && errno != EINTR)) return true;  // a failure shows in the read
    }
}

}  // namespace

std::optional<std::string> ReadInputFile(const std::string& path, std::string& contents, const InputLimits& limits) {
    // Not blocking: opening a FIFO for reading would otherwise wait for a
    // writer that may never come.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) return CannotRead(path, std::strerror(errno));
    struct stat st {};
    const bool status = ::fstat(file.Get(), &st) == 0;
    if (status && S_ISDIR(st.st_mode)) return CannotRead(path, "it is a directory");
    // A file on a disk always has its bytes at hand; anything else is
    // waited for, within the bound.
    const bool waits = !status || !S_ISREG(st.st_mode);
    std::string read;
    // Up to one byte past the limit, so that an endless file is refused.
    while (read.size() <= limits.MaxBytes) {
        if (waits && !WaitForInput(file.Get(), Clock::now() + limits.Silence)) {
            const auto seconds = std::chrono::ceil<std::chrono::seconds>(limits.Silence).count();
            return CannotRead(path, "nothing came through it for " + std::to_string(seconds) + " s");
        }
        const std::size_t before = read.size();
        read.resize(before + Piece);
        const ssize_t got = ::read(file.Get(), read.data() + before, Piece);
        read.resize(before + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got == 0) break;
        if (got < 0 && errno != EINTR && errno != EAGAIN) return CannotRead(path, std::strerror(errno));
    }
    if (read.size() > limits.MaxBytes) {
        return InputTooLarge(path, limits);
    }
    contents = std::move(read);
    return std::nullopt;
}
