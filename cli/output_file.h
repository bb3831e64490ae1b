// SPDX-License-Identifier: MIT
#pragma once
// The files a program writes for its user, written so that nothing the user
// had is lost on the way:
//  - a regular file, or a name that is not taken yet, is written beside its
//    final name (as NAME.part-PID-N) and moved into place only when it is
//    complete, so a write that fails leaves the old file as it was;
//  - a file that the part file cannot stand in for (one with other hard
//    links, or whose owner or group the program cannot give the part file)
//    is written over where it is, once the part file is complete: its
//    links, owner and group stay;
//  - the part file is made, and a first block written into it and taken
//    back, when the OutputFile is opened: a full disk or a limit on file
//    sizes shows at the start, not at the end;
//  - anything else (a device such as /dev/null, a FIFO, a terminal,
//    /dev/stdout) is written directly, and is never removed or replaced;
//  - a symbolic link is followed: the file it names is written (or made,
//    for a link that leads nowhere yet), and the link stays.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "cli/part_files.h"

// What stands in the way of writing `path`, found without touching
// anything: the directory it goes in is missing, is no directory or cannot
// be written in; the path is a directory; the file is write-protected.
// nullopt when nothing does. The message follows the path: "is a
// directory", "cannot be made: there is no directory \"out\"", ...
std::optional<std::string> OutputPathProblem(const std::string& path);

// Which file writing `path` would write: two paths with the same place
// name the same file, even through links or "..".
struct OutputPlace {
    bool Exists = false;
    std::uint64_t Device = 0;  // when it exists (on Windows: the volume's serial number
    std::uint64_t Inode = 0;   // and the file index)
    std::string Path;    // when it does not: where it would be made
    bool IsCharacterDevice = false;  // /dev/null, a terminal
    bool operator==(const OutputPlace& other) const;
};
OutputPlace PlaceOf(const std::string& path);

// Whether writing `output` would write over the regular file `input` names,
// by the same name, a link or a hard link. A device or a FIFO may be read
// and written as such.
bool WritesOver(const std::string& output, const std::string& input);

// A path as a command line named it: `Option` says where, as the user
// wrote it ("--trace \"t.txt\"", "the output").
struct NamedPath {
    std::string Option;
    std::string Path;
};
// The first output that would write over an input, as a message naming
// both; nullopt when none would. A program refuses such a command line
// before it reads or writes anything: zubzab-sim's outputs against its key
// files, zubzab's recording against its replay, the asset compiler's output
// against its sources.
std::optional<std::string> OutputOverInputProblem(std::span<const NamedPath> outputs, std::span<const NamedPath> inputs);

// How long a FIFO given as an output may go without a reader before it is
// given up: long enough for the reading program to start.
inline constexpr std::chrono::milliseconds FifoReaderWait{10'000};

// What a write to a device, a FIFO or a terminal may wait for, where the
// program must not be held by a reader that takes nothing: how long it may
// go with nothing taken, and a question asked while it waits (whether the
// user asked again to end).
struct WriteBound {
    std::chrono::milliseconds Silence{0};
    std::function<bool()> GivenUp;
};

class OutputFile {
public:
    // Opens `path` for writing: a regular file through a new file beside
    // it (a part file, see cli/part_files.h), anything else directly; a
    // FIFO that nobody opens for reading within `readerWait` is an error.
    // See Ok and Error.
    explicit OutputFile(const std::string& path, std::chrono::milliseconds readerWait = FifoReaderWait);
    // A file that was not committed goes, and `path` is as it was.
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opened, and every write so far went through.
    bool Ok() const { return error_.empty(); }
    // What went wrong first, without the path.
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

    // From now on a write that goes directly (see Seekable) waits no
    // longer than `bound` says; one that had to stop fails with its reason.
    void BoundWrites(WriteBound bound) { bound_ = std::move(bound); }

    void Write(std::string_view bytes);
    void Write(std::span<const std::uint8_t> bytes);
    // A file written beside its name can be written again where it was
    // written before (a header whose sizes are known only at the end);
    // a pipe or a device cannot.
    bool Seekable() const { return !direct_; }
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Writes out what is buffered and closes the file, which for a regular
    // file then waits, complete, beside its name. False when anything failed.
    bool Finish();
    // Moves a finished file into place; one written directly is there
    // already. False when it could not be moved.
    bool Commit();

private:
    // Enough to make the many short lines of a trace cheap to write.
    static constexpr std::size_t BufferSize = 64 * 1024;
    // What is written into a part file when it is made, and taken back: a
    // block of most file systems.
    static constexpr std::size_t TrialBytes = 4096;

    // A name beside `final` that nobody uses, made and opened (each
    // system's own); -1 with `error` set when none could be.
    static int OpenBeside(const std::string& final, std::string& temporary, int& error);
    // The name of the part file of a file named `name`: the name, then
    // `suffix`, in at most `longest` bytes.
    static std::string PartName(const std::string& name, const std::string& suffix, std::size_t longest);
    // The file is written beside its name, noted for a signal to remove.
    bool OpenPartFile();
    void Fail(const std::string& what, int error);
    void Flush();
    // The same for a direct output with a bound.
    void FlushWithin();
    void Discard();
    // The part file takes the mode, owner and group of the file it replaces,
    // or, where it cannot or the file has other links, that file is opened
    // to be written over in place (the system's own; POSIX only).
    void StandIn(const struct stat& replaced);
    // The first block written and taken back (the system's own).
    void TryPartFile();
    // The whole part file written over the file in place, which then has
    // its size (POSIX only).
    bool WriteInPlace();

    std::string path_;       // as the user named it
    std::string final_;      // the file it names, links followed
    std::string temporary_;  // the file beside it, while one is written
    NotedPartFile noted_;    // ... noted, for a signal to remove
    int fd_ = -1;
    int inPlace_ = -1;       // the file itself, when it is written over where it is
    bool direct_ = false;    // not a regular file: written in place
    WriteBound bound_;
    std::string buffer_;
    std::string error_;
};

// The whole of `bytes` as the file `path`, by the same rule, put in place at
// once. An error message (naming the path) when it could not be.
std::optional<std::string> WriteOutputFile(const std::string& path, std::string_view bytes);
