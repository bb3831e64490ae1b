// SPDX-License-Identifier: MIT
// What an output file does the same way on every system: buffering,
// moving, the messages. The system's own part is in output_file.cpp (POSIX)
// and output_file_windows.cpp.

#include <cstring>
#include <utility>

#include "cli/output_file.h"
#include "cli/part_files.h"
#include "cli/quoted.h"

// Bytes given to Write gather in buffer_ and reach fd_ through Flush, which each system defines.
// The first failure stays in error_, and Write then does nothing more. OpenPartFile makes the part
// file that Commit later moves onto final_, and moving an OutputFile hands over its descriptor,
// part file and note together, so that one object alone cleans them up.
bool OutputPlace::operator==(const OutputPlace& other) const {
    if (Exists != other.Exists) return false;
    // Two files yet to be made both have Device 0 and Inode 0, so only their paths tell them
    // apart.
    return Exists ? Device == other.Device && Inode == other.Inode : Path == other.Path;
}

std::optional<std::string> OutputOverInputProblem(std::span<const NamedPath> outputs, std::span<const NamedPath> inputs) {
    for (const NamedPath& output : outputs) {
        for (const NamedPath& input : inputs) {
            if (WritesOver(output.Path, input.Path)) {
                return output.Option + " would write over " + input.Option + ", which it reads: " + Quoted(output.Path) +
                       " is " + (output.Path == input.Path ? "an input" : "the same file as " + Quoted(input.Path));
            }
        }
    }
    return std::nullopt;
}

// The name of a part file: the final name, then ".part-" and who writes it.
// It is in sight, so that one left by a program that was killed outright
// is seen and removed, and it ends in no name's extension, so that nothing
// takes it for the file itself. A name too long for the suffix gives up
// its start, whole characters at a time, so that the part file can be made
// wherever the final name can.
std::string OutputFile::PartName(const std::string& name, const std::string& suffix, std::size_t longest) {
    std::size_t start = 0;
    while (name.size() - start + suffix.size() > longest && start < name.size()) {
        ++start;
        while (start < name.size() && (static_cast<unsigned char>(name[start]) & 0xC0u) == 0x80u) ++start;
    }
    return name.substr(start) + suffix;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      final_(std::move(other.final_)),
      temporary_(std::exchange(other.temporary_, {})),
      noted_(std::move(other.noted_)),
      fd_(std::exchange(other.fd_, -1)),
      inPlace_(std::exchange(other.inPlace_, -1)),
      direct_(other.direct_),
      bound_(std::move(other.bound_)),
      buffer_(std::move(other.buffer_)),
      error_(std::move(other.error_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        final_ = std::move(other.final_);
        temporary_ = std::exchange(other.temporary_, {});
        noted_ = std::move(other.noted_);
        fd_ = std::exchange(other.fd_, -1);
        inPlace_ = std::exchange(other.inPlace_, -1);
        direct_ = other.direct_;
        bound_ = std::move(other.bound_);
        buffer_ = std::move(other.buffer_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool OutputFile::OpenPartFile() {
    // A signal between making the part file and noting it would leave the
    // file behind: it waits until the file is noted.
    const HeldSignals held;
    int error = 0;
    fd_ = OpenBeside(final_, temporary_, error);
    if (fd_ < 0) {
        Fail("cannot be made in its directory", error);
        return false;
    }
    noted_ = NotedPartFile(temporary_);
    buffer_.reserve(BufferSize);
    return true;
}

void OutputFile::Fail(const std::string& what, int error) {
    // A later failure, such as the close after a failed write, must not hide the cause.
    if (error_.empty()) error_ = what + ": " + std::strerror(error);
}

void OutputFile::Write(std::string_view bytes) {
    if (!Ok()) return;
    // With 65,000 bytes held, 1,000 more would pass 65,536, so the 65,000 go out first.
    if (buffer_.size() + bytes.size() > BufferSize) Flush();
    // buffer_ is empty here: anything held beside a piece this large was flushed above, so
    // assigning loses nothing.
    if (bytes.size() >= BufferSize) {
        buffer_ = bytes;
        Flush();
        buffer_.clear();
        buffer_.reserve(BufferSize);
        return;
    }
    buffer_ += bytes;
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
    Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> WriteOutputFile(const std::string& path, std::string_view bytes) {
    OutputFile file(path);
    file.Write(bytes);
    // If either step fails, the destructor removes the part file.
    if (file.Finish() && file.Commit()) return std::nullopt;
    return Quoted(path) + " " + file.Error();
}
