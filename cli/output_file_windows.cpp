// SPDX-License-Identifier: MIT
// The output files of output_file.h in Windows' terms: a file's identity is
// its volume's serial number and its file index, a path is made whole with
// _wfullpath, the finished file replaces the old one with MoveFileEx, and
// everything is written in binary mode, so that the bytes are the same as
// on Linux. Devices (NUL, CON, a console, a named pipe) are written in place.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <utility>

#include "cli/output_file.h"
#include "cli/quoted.h"
#include "cli/wide_path_windows.h"

namespace {

namespace fs = std::filesystem;

std::string Reason(int error) { return std::strerror(error); }

// A Windows error in the system's words, without the closing line break.
std::string SystemReason(DWORD error) {
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

// The standard library's paths would read a narrow name in a code page
// of their own: a path is taken apart in wide characters.
fs::path PathOf(const std::string& path) { return fs::path(Wide(path)); }
std::string NameOf(const fs::path& path) { return Narrow(path.wstring()); }

std::string FolderOf(const std::string& path) {
    const std::string folder = NameOf(PathOf(path).parent_path());
    return folder.empty() ? "." : folder;
}

// The errno of a failed CreateFile, for the messages all systems share.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return ENOENT;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        default: return EIO;
    }
}

// Names on Windows' file systems are at most 255 UTF-16 units long, and a
// name never has fewer UTF-8 bytes than that.
constexpr std::size_t LongestName = 255;

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (Valid()) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// Where writing a path lands.
struct Landing {
    enum class Kind {
        Regular,      // an existing file on a disk, at Path (links followed)
        New,          // nothing yet: a file to be made at Path
        Direct,       // a device or a pipe: written through the path as given
        Directory,
        Unreachable,  // the system would not say (Error)
    };
    Kind What = Kind::New;
    std::string Path;
    bool ReadOnly = false;
    DWORD Volume = 0;
    std::uint64_t Index = 0;
    DWORD Error = 0;
};

// The file behind an open handle, links followed, without the "\\?\" that
// the system puts before it.
std::string FinalPath(HANDLE handle, const std::string& fallback) {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetFinalPathNameByHandleW(handle, path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= MAX_PATH * 4) return fallback;
    std::wstring final(path, length);
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) final = L"\\\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0) final = final.substr(4);
    return Narrow(final);
}

Landing LandingOf(const std::string& path) {
    Landing landing;
    // No access asked for: a device or a pipe opened so answers what it is.
    const Handle file(CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            landing.What = Landing::Kind::Unreachable;
            landing.Error = error;
            return landing;
        }
        landing.What = Landing::Kind::New;
        landing.Path = path;
        return landing;
    }
    landing.Path = path;
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        landing.What = Landing::Kind::Direct;
        return landing;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info)) {
        landing.What = Landing::Kind::Direct;
        return landing;
    }
    landing.Volume = info.dwVolumeSerialNumber;
    landing.Index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    landing.ReadOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        landing.What = Landing::Kind::Directory;
        return landing;
    }
    landing.What = Landing::Kind::Regular;
    landing.Path = FinalPath(file.Get(), path);
    return landing;
}

// What keeps a file from being made in `folder`, or nullopt.
std::optional<std::string> FolderProblem(const std::string& folder) {
    const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return "there is no directory " + Quoted(folder);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Quoted(folder) + " is not a directory";
    return std::nullopt;
}

// A path made whole, in one case: Windows' names do not tell case apart.
std::string WholePath(const std::string& path) {
    wchar_t* whole = _wfullpath(nullptr, Wide(path).c_str(), 0);
    if (whole == nullptr) return path;
    std::wstring result = whole;
    std::free(whole);
    CharLowerBuffW(result.data(), static_cast<DWORD>(result.size()));
    return Narrow(result);
}

}  // namespace

// The part file may be removed while it is open, by the console's Ctrl+C
// handler on its own thread: it is shared for deletion.
int OutputFile::OpenBeside(const std::string& final, std::string& temporary, int& error) {
    static std::atomic<unsigned> counter{0};
    const fs::path target = PathOf(final);
    const std::string name = NameOf(target.filename());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = ".part-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        temporary = NameOf(target.parent_path() / Wide(PartName(name, suffix, LongestName)));
        const HANDLE handle =
            CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
            if (fd >= 0) return fd;
            error = errno;
            CloseHandle(handle);
            DeleteFileW(Wide(temporary).c_str());
            temporary.clear();
            return -1;
        }
        error = ErrnoOf(GetLastError());
        if (error != EEXIST) break;
    }
    temporary.clear();
    return -1;
}

std::optional<std::string> OutputPathProblem(const std::string& path) {
    if (path.empty()) return "no file named";
    const Landing landing = LandingOf(path);
    switch (landing.What) {
        case Landing::Kind::Directory: return "is a directory";
        case Landing::Kind::Unreachable: return "cannot be reached: " + SystemReason(landing.Error);
        case Landing::Kind::New:
            if (auto problem = FolderProblem(FolderOf(landing.Path))) return "cannot be made: " + *problem;
            return std::nullopt;
        case Landing::Kind::Direct: return std::nullopt;
        case Landing::Kind::Regular: break;
    }
    if (landing.ReadOnly) return "cannot be written: " + Reason(EACCES);
    if (auto problem = FolderProblem(FolderOf(landing.Path))) return "cannot be replaced: " + *problem;
    return std::nullopt;
}

OutputPlace PlaceOf(const std::string& path) {
    OutputPlace place;
    const Landing landing = LandingOf(path);
    switch (landing.What) {
        case Landing::Kind::Regular:
        case Landing::Kind::Directory:
            place.Exists = true;
            place.Device = landing.Volume;
            place.Inode = landing.Index;
            return place;
        case Landing::Kind::Direct:
            // Devices have no file index: two names of one are the same name.
            place.Exists = false;
            place.IsCharacterDevice = true;
            place.Path = WholePath(path);
            return place;
        case Landing::Kind::New:
        case Landing::Kind::Unreachable: break;
    }
    place.Path = WholePath(landing.Path.empty() ? path : landing.Path);
    return place;
}

bool WritesOver(const std::string& output, const std::string& input) {
    const Landing in = LandingOf(input);
    if (in.What != Landing::Kind::Regular) return false;
    const OutputPlace place = PlaceOf(output);
    return place.Exists && place.Device == in.Volume && place.Inode == in.Index;
}

// A named pipe opens at once whether or not it has a reader yet: there is
// no reader to wait for.
OutputFile::OutputFile(const std::string& path, std::chrono::milliseconds) : path_(path) {
    const Landing landing = LandingOf(path);
    final_ = landing.Path;
    switch (landing.What) {
        case Landing::Kind::Directory: error_ = "is a directory"; return;
        case Landing::Kind::Unreachable: error_ = "cannot be reached: " + SystemReason(landing.Error); return;
        case Landing::Kind::Direct:
            // Never removed nor replaced: written where it is.
            direct_ = true;
            fd_ = _wopen(Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
            if (fd_ < 0) Fail("cannot be opened", errno);
            return;
        case Landing::Kind::Regular:
        case Landing::Kind::New: break;
    }
    if (OpenPartFile()) TryPartFile();
}

void OutputFile::TryPartFile() {
    const std::string trial(TrialBytes, '\0');
    if (_write(fd_, trial.data(), static_cast<unsigned>(trial.size())) != static_cast<int>(trial.size())) {
        Fail("cannot be written", errno != 0 ? errno : ENOSPC);
        return;
    }
    if (_chsize_s(fd_, 0) != 0 || _lseeki64(fd_, 0, SEEK_SET) != 0) Fail("cannot be written", errno);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    Flush();
    const __int64 end = _lseeki64(fd_, 0, SEEK_CUR);
    if (!Ok() || end < 0 || _lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) {
        Fail("cannot be written", errno);
        return;
    }
    std::size_t done = 0;
    while (Ok() && done < bytes.size()) {
        const int wrote = _write(fd_, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
        if (wrote < 0) Fail("cannot be written", errno);
        else done += static_cast<std::size_t>(wrote);
    }
    if (_lseeki64(fd_, end, SEEK_SET) < 0) Fail("cannot be written", errno);
}

void OutputFile::Flush() {
    std::size_t done = 0;
    while (Ok() && done < buffer_.size()) {
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(buffer_.size() - done, 1 << 30));
        const int wrote = _write(fd_, buffer_.data() + done, piece);
        if (wrote < 0) {
            Fail("cannot be written", errno);
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
}

bool OutputFile::Finish() {
    if (fd_ < 0) return Ok();
    Flush();
    // On the disk before it takes the old file's place.
    if (Ok() && !direct_ && _commit(fd_) != 0) Fail("cannot be written", errno);
    if (_close(fd_) != 0) Fail("cannot be written", errno);
    fd_ = -1;
    return Ok();
}

bool OutputFile::Commit() {
    if (!Finish()) return false;
    if (direct_) return true;
    if (temporary_.empty()) return false;
    if (!MoveFileExW(Wide(temporary_).c_str(), Wide(final_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (error_.empty()) error_ = "cannot be put in place: " + SystemReason(GetLastError());
        return false;
    }
    temporary_.clear();
    noted_.Forget();
    return true;
}

void OutputFile::Discard() {
    if (fd_ >= 0) _close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) DeleteFileW(Wide(temporary_).c_str());
    temporary_.clear();
    noted_.Forget();
}
