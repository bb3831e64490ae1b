// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "cli/part_files.h"
#include "cli/quoted.h"

namespace {

namespace fs = std::filesystem;

std::string Reason(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Where writing a path lands.
struct Landing {
    enum class Kind {
        Regular,      // an existing regular file, at Path (links followed)
        New,          // nothing yet: a file to be made at Path
        Direct,       // a device, a FIFO, a socket: written through the path as given
        Directory,
        Unreachable,  // the system would not say (Error)
    };
    Kind What = Kind::New;
    std::string Path;
    struct stat Status {};
    int Error = 0;
};

std::string RealPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string result = resolved;
    ::free(resolved);
    return result;
}

// The end of a chain of links that leads nowhere yet: where the file
// would be made.
std::string EndOfLinks(const std::string& path) {
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target.string();
        std::error_code error;
        const fs::path next = fs::read_symlink(target, error);
        if (error) return target.string();
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return path;  // a loop: the system will say so
}

Landing LandingOf(const std::string& path) {
    Landing landing;
    // The system follows the links, /proc's (/dev/stdout) too.
    if (::stat(path.c_str(), &landing.Status) == 0) {
        const mode_t mode = landing.Status.st_mode;
        landing.Path = path;
        if (S_ISDIR(mode)) {
            landing.What = Landing::Kind::Directory;
        } else if (!S_ISREG(mode)) {
            landing.What = Landing::Kind::Direct;
        } else if (std::string real = RealPath(path); !real.empty()) {
            landing.What = Landing::Kind::Regular;
            landing.Path = std::move(real);
        } else {
            // A regular file with no name to put another in its place
            // (one that was deleted, behind /proc): written where it is.
            landing.What = Landing::Kind::Direct;
        }
        return landing;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
        landing.What = Landing::Kind::Unreachable;
        landing.Error = errno;
        return landing;
    }
    landing.What = Landing::Kind::New;
    landing.Path = EndOfLinks(path);
    return landing;
}

// What keeps a file from being made in `folder`, or nullopt.
std::optional<std::string> FolderProblem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return "there is no directory " + Quoted(folder);
    if (!S_ISDIR(st.st_mode)) return Quoted(folder) + " is not a directory";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "cannot write in the directory " + Quoted(folder) + ": " + Reason(errno);
    }
    return std::nullopt;
}

// The longest name a file may have in `folder`.
std::size_t LongestName(const std::string& folder) {
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

// Opens a FIFO for writing, waiting at most `bound` for a reader: without
// one, open() would wait for ever. -1 with errno ENXIO when none came.
int OpenFifoWithin(const std::string& path, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            // Written like any other file from here on.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return -1;
        ::usleep(20'000);
    }
}

}  // namespace

int OutputFile::OpenBeside(const std::string& final, std::string& temporary, int& error) {
    static std::atomic<unsigned> counter{0};
    const fs::path target(final);
    const std::size_t longest = LongestName(FolderOf(final));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        temporary = (target.parent_path() / PartName(target.filename().string(), suffix, longest)).string();
        // 0666 less the umask: the mode a file made by the program gets.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = errno;
    temporary.clear();
    return -1;
}

std::optional<std::string> OutputPathProblem(const std::string& path) {
    if (path.empty()) return "no file named";
    const Landing landing = LandingOf(path);
    switch (landing.What) {
        case Landing::Kind::Directory: return "is a directory";
        case Landing::Kind::Unreachable: return "cannot be reached: " + Reason(landing.Error);
        case Landing::Kind::New:
            if (auto problem = FolderProblem(FolderOf(landing.Path))) return "cannot be made: " + *problem;
            return std::nullopt;
        case Landing::Kind::Regular:
        case Landing::Kind::Direct: break;
    }
    // A socket is no file: opening it fails, whoever listens on it.
    if (S_ISSOCK(landing.Status.st_mode)) return "is a socket, which takes no file";
    if (::access(landing.Path.c_str(), W_OK) != 0) return "cannot be written: " + Reason(errno);
    // A regular file is replaced from beside it.
    if (landing.What == Landing::Kind::Regular) {
        if (auto problem = FolderProblem(FolderOf(landing.Path))) return "cannot be replaced: " + *problem;
    }
    return std::nullopt;
}

OutputPlace PlaceOf(const std::string& path) {
    OutputPlace place;
    const Landing landing = LandingOf(path);
    if (landing.What != Landing::Kind::New && landing.What != Landing::Kind::Unreachable) {
        place.Exists = true;
        place.Device = landing.Status.st_dev;
        place.Inode = landing.Status.st_ino;
        place.IsCharacterDevice = S_ISCHR(landing.Status.st_mode);
        return place;
    }
    std::error_code error;
    place.Path = fs::weakly_canonical(fs::absolute(landing.Path, error), error).string();
    if (error) place.Path = fs::absolute(landing.Path).lexically_normal().string();
    return place;
}

bool WritesOver(const std::string& output, const std::string& input) {
    struct stat in {};
    if (::stat(input.c_str(), &in) != 0 || !S_ISREG(in.st_mode)) return false;
    const OutputPlace place = PlaceOf(output);
    return place.Exists && place.Device == in.st_dev && place.Inode == in.st_ino;
}

OutputFile::OutputFile(const std::string& path, std::chrono::milliseconds readerWait) : path_(path) {
    const Landing landing = LandingOf(path);
    final_ = landing.Path;
    switch (landing.What) {
        case Landing::Kind::Directory: error_ = "is a directory"; return;
        case Landing::Kind::Unreachable: Fail("cannot be reached", landing.Error); return;
        case Landing::Kind::Direct:
            // Never removed nor replaced: written where it is.
            direct_ = true;
            if (S_ISFIFO(landing.Status.st_mode)) {
                fd_ = OpenFifoWithin(path, readerWait);
                if (fd_ < 0 && errno == ENXIO) {
                    error_ = "cannot be opened: nothing read from the FIFO for " +
                             std::to_string(std::chrono::ceil<std::chrono::seconds>(readerWait).count()) + " s";
                    return;
                }
            } else {
                fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            }
            if (fd_ < 0) Fail("cannot be opened", errno);
            return;
        case Landing::Kind::Regular:
        case Landing::Kind::New: break;
    }
    if (!OpenPartFile()) return;
    if (landing.What == Landing::Kind::Regular) StandIn(landing.Status);
    if (Ok()) TryPartFile();
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::StandIn(const struct stat& replaced) {
    // The file keeps its mode, and its owner and group where the program
    // may give them (a change of owner takes the set-id bits: the mode
    // comes again after it).
    ::fchmod(fd_, replaced.st_mode & 07777);
    struct stat made {};
    bool same = ::fstat(fd_, &made) == 0 && made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid;
    if (!same && ::fchown(fd_, replaced.st_uid, replaced.st_gid) == 0) {
        same = true;
        ::fchmod(fd_, replaced.st_mode & 07777);
    }
    // Put in its place, the part file would be a file of another owner, or
    // leave the other links with the old contents; and another user's file
    // in a sticky directory (/tmp) cannot be replaced at all. Such a file is
    // written over where it is, opened now so that the end cannot find it
    // closed to the program.
    if (same && replaced.st_nlink == 1) return;
    inPlace_ = ::open(final_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (inPlace_ < 0) Fail("cannot be written where it is", errno);
}

void OutputFile::TryPartFile() {
    const std::string trial(TrialBytes, '\0');
    std::size_t done = 0;
    while (done < trial.size()) {
        const ssize_t wrote = ::write(fd_, trial.data() + done, trial.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            Fail("cannot be written", wrote < 0 ? errno : ENOSPC);
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) Fail("cannot be written", errno);
}

bool OutputFile::WriteInPlace() {
    const int part = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (part < 0 || ::fstat(part, &st) != 0) {
        Fail("cannot be written where it is", errno);
        if (part >= 0) ::close(part);
        return false;
    }
    std::string piece(BufferSize, '\0');
    off_t at = 0;
    while (Ok() && at < st.st_size) {
        const ssize_t got = ::pread(part, piece.data(), piece.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            Fail("cannot be written where it is", got < 0 ? errno : EIO);
            break;
        }
        for (ssize_t done = 0; Ok() && done < got;) {
            const ssize_t wrote = ::pwrite(inPlace_, piece.data() + done, static_cast<std::size_t>(got - done), at + done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) Fail("cannot be written where it is", errno);
            else done += wrote;
        }
        at += got;
    }
    ::close(part);
    if (Ok() && (::ftruncate(inPlace_, st.st_size) != 0 || ::fsync(inPlace_) != 0)) Fail("cannot be written where it is", errno);
    return Ok();
}

void OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    Flush();
    std::size_t done = 0;
    while (Ok() && done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (wrote < 0) {
            if (errno != EINTR) Fail("cannot be written", errno);
            continue;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

void OutputFile::Flush() {
    if (direct_ && bound_.Silence.count() > 0) {
        FlushWithin();
        return;
    }
    std::size_t done = 0;
    while (Ok() && done < buffer_.size()) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (wrote < 0) {
            if (errno != EINTR) Fail("cannot be written", errno);
            continue;
        }
        done += static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
}

void OutputFile::FlushWithin() {
    using Clock = std::chrono::steady_clock;
    // No wait is longer, so that the question is asked often.
    constexpr std::chrono::milliseconds slice{50};
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    std::string_view left = buffer_;
    Clock::time_point taken = Clock::now();
    while (Ok() && !left.empty()) {
        if (bound_.GivenUp && bound_.GivenUp()) {
            error_ = "cannot be written: given up when asked again to end";
            break;
        }
        const auto silent = Clock::now() - taken;
        if (silent >= bound_.Silence) {
            error_ = "cannot be written: it took nothing for " +
                     std::to_string(std::chrono::ceil<std::chrono::seconds>(bound_.Silence).count()) + " s";
            break;
        }
        const auto wait = std::min(slice, std::chrono::ceil<std::chrono::milliseconds>(bound_.Silence - silent));
        pollfd ready{fd_, POLLOUT, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) continue;
        const ssize_t wrote = ::write(fd_, left.data(), left.size());
        if (wrote > 0) {
            left.remove_prefix(static_cast<std::size_t>(wrote));
            taken = Clock::now();
        } else if (wrote < 0 && errno != EINTR && errno != EAGAIN) {
            Fail("cannot be written", errno);
        }
    }
    buffer_.clear();
}

bool OutputFile::Finish() {
    if (fd_ < 0) return Ok();
    Flush();
    // On the disk before it takes the old file's place (one written over
    // in place is on the disk when that is).
    if (Ok() && !direct_ && inPlace_ < 0 && ::fsync(fd_) != 0) Fail("cannot be written", errno);
    // (The page's files have no room to reserve: emscripten has no fallocate.)
#if defined(FALLOC_FL_KEEP_SIZE) && !defined(__EMSCRIPTEN__)
    // A file written over in place has the room for its new contents
    // before any of the old is written over.
    if (Ok() && inPlace_ >= 0) {
        const off_t size = ::lseek(fd_, 0, SEEK_END);
        if (size > 0 && ::fallocate(inPlace_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP) {
            Fail("cannot be written where it is", errno);
        }
    }
#endif
    if (::close(fd_) != 0 && errno != EINTR) Fail("cannot be written", errno);
    fd_ = -1;
    return Ok();
}

bool OutputFile::Commit() {
    if (!Finish()) return false;
    if (direct_) return true;
    if (temporary_.empty()) return false;
    if (inPlace_ >= 0) {
        if (!WriteInPlace()) return false;
        Discard();
        return true;
    }
    if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
        Fail("cannot be put in place", errno);
        return false;
    }
    temporary_.clear();
    noted_.Forget();
    return true;
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (inPlace_ >= 0) ::close(inPlace_);
    inPlace_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    noted_.Forget();
}
