// SPDX-License-Identifier: MIT
// The programs' edge with the user in Windows' terms, under wine: output
// files written in binary and replaced whole, identity by volume and file
// index, NUL and pipes written in place, a write to a pipe that nobody
// reads given up after its bound, names outside any code page, and the
// console's Ctrl+C in the programs themselves.

#include <windows.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/output_file.h"
#include "cli/quoted.h"
#include "cli/standard_streams.h"

namespace {

namespace fs = std::filesystem;

class WindowsOutputFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("output-file-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        for (const auto& entry : fs::directory_iterator(dir_)) SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(dir_);
    }
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    // The names in `folder`, everything in it included, as UTF-8.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            names.push_back(Utf8(fs::relative(entry.path(), folder).generic_wstring()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Utf8(const std::wstring& text) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
        return utf8;
    }
    fs::path dir_;
};

// A name whose characters the code page of the process may not hold.
struct ForeignName {
    const char* Utf8;
    const wchar_t* Wide;
};
constexpr ForeignName ForeignNames[] = {{"ünïcödé", L"ünïcödé"}, {"日本語", L"日本語"}};

// One of this build's programs, run in `folder` with a console's Ctrl+C
// pressed in it or not: its exit status and what it wrote to standard error.
struct ProgramRun {
    DWORD Status = 0;
    std::string Errors;
};

fs::path ProgramsFolder() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(std::wstring(self, length)).parent_path();
}

ProgramRun RunProgram(const fs::path& folder, const std::wstring& program, const std::wstring& arguments) {
    ProgramRun run;
    const fs::path errors = folder / L"..errors";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE errorFile = CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(errorFile, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = errorFile;
    startup.hStdError = errorFile;
    std::wstring command = L"\"" + (ProgramsFolder() / program).wstring() + L"\" " + arguments;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                        &startup, &child);
    CloseHandle(errorFile);
    EXPECT_TRUE(started) << "cannot start " << fs::path(program).string() << ": error " << GetLastError();
    if (!started) return run;
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &run.Status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    std::ifstream in(errors, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    run.Errors = text.str();
    in.close();
    fs::remove(errors);
    return run;
}

// Line ends and every other byte arrive as written: no CRLF, no end at ^Z.
TEST_F(WindowsOutputFile, ReplacesAFileWholeWithTheBytesAsWritten) {
    const fs::path path = dir_ / "out.txt";
    std::ofstream(path, std::ios::binary) << "old";
    const std::string bytes = std::string("one\ntwo\r\n\x1a three\0", 20) + std::string(100'000, '\n');
    OutputFile file(path.string());
    file.Write(bytes);
    ASSERT_TRUE(file.Finish()) << file.Error();
    EXPECT_EQ(Read(path), "old") << "finished but not committed";
    EXPECT_EQ(Entries(), 2u) << "the new file waits beside the old one";
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(Read(path), bytes);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(WindowsOutputFile, AFileNotCommittedLeavesTheOldOneAndNoOther) {
    const fs::path path = dir_ / "kept.txt";
    std::ofstream(path, std::ios::binary) << "kept";
    {
        OutputFile file(path.string());
        file.Write("lost");
        ASSERT_TRUE(file.Finish());
    }
    EXPECT_EQ(Read(path), "kept");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(WindowsOutputFile, NamesThatCannotBeWrittenAreNamedBeforeAnythingIsTouched) {
    const fs::path readOnly = dir_ / "read-only.txt";
    std::ofstream(readOnly, std::ios::binary) << "mine";
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    const struct {
        std::string Path;
        std::string Problem;
    } cases[] = {
        {dir_.string(), "is a directory"},
        {(dir_ / "missing" / "x.txt").string(), "cannot be made: there is no directory"},
        {readOnly.string(), "cannot be written"},
        {"", "no file named"},
    };
    for (const auto& c : cases) {
        const auto problem = OutputPathProblem(c.Path);
        ASSERT_TRUE(problem.has_value()) << c.Path;
        EXPECT_EQ(problem->rfind(c.Problem, 0), 0u) << c.Path << ": " << *problem;
    }
    EXPECT_FALSE(OutputPathProblem((dir_ / "new.txt").string()).has_value());
    EXPECT_FALSE(OutputPathProblem("NUL").has_value());
    EXPECT_EQ(Read(readOnly), "mine");
}

// Windows' names do not tell case apart, and "." and ".." lead to the same
// place: the same file by any of its names, for files that exist and for
// files still to be made.
TEST_F(WindowsOutputFile, OneFileByAnyOfItsNamesIsOnePlace) {
    const fs::path path = dir_ / "Trace.txt";
    std::ofstream(path, std::ios::binary) << "x";
    const std::string other = (dir_ / ".." / dir_.filename() / "TRACE.TXT").string();
    EXPECT_TRUE(PlaceOf(path.string()) == PlaceOf(other));
    EXPECT_TRUE(PlaceOf(path.string()).Exists);
    EXPECT_FALSE(PlaceOf(path.string()) == PlaceOf((dir_ / "sound.txt").string()));

    const std::string fresh = (dir_ / "New.wav").string();
    EXPECT_TRUE(PlaceOf(fresh) == PlaceOf((dir_ / "." / "NEW.WAV").string()));
    EXPECT_FALSE(PlaceOf(fresh).Exists);
    EXPECT_FALSE(PlaceOf(fresh) == PlaceOf((dir_ / "other.wav").string()));
}

// The programs take their paths as UTF-8 from the wide command line, and
// every name is a wide name to the system: a folder whose name the code page
// cannot hold takes outputs by a relative or an absolute path, and a missing
// one is named in the message as given.
TEST_F(WindowsOutputFile, FoldersWithNamesOutsideTheCodePageTakeOutputs) {
    for (const ForeignName& name : ForeignNames) {
        fs::create_directories(dir_ / name.Wide);
        const std::string absolute = dir_.string() + "\\" + name.Utf8;
        const struct {
            std::string Folder;  // as the program is given it
            bool Relative;
        } forms[] = {{name.Utf8, true}, {absolute, false}};
        for (const auto& form : forms) {
            const std::string path = form.Folder + "/out.txt";
            const fs::path written = dir_ / name.Wide / L"out.txt";
            const wchar_t* const here = form.Relative ? dir_.c_str() : L"C:\\";
            wchar_t before[MAX_PATH];
            GetCurrentDirectoryW(MAX_PATH, before);
            SetCurrentDirectoryW(here);
            EXPECT_FALSE(OutputPathProblem(path).has_value()) << path << ": " << OutputPathProblem(path).value_or("");
            EXPECT_EQ(OutputPathProblem(form.Folder + "/missing/x.txt").value_or(""),
                      "cannot be made: there is no directory " + Quoted(form.Folder + "/missing"));
            EXPECT_TRUE(PlaceOf(path) == PlaceOf(Utf8(written.wstring()))) << path;
            OutputFile file(path);
            file.Write(path);
            EXPECT_TRUE(file.Finish() && file.Commit()) << path << ": " << file.Error();
            SetCurrentDirectoryW(before);
            EXPECT_EQ(Read(written), path);
            EXPECT_EQ(Names(dir_ / name.Wide), std::vector<std::string>{"out.txt"}) << path;
            fs::remove(written);
        }

        const std::string folder = name.Utf8;
        const ProgramRun shot =
            RunProgram(dir_, L"zubzab-sim.exe", L"--until 2500 --shot 2000:" + std::wstring(name.Wide) + L"/shot");
        EXPECT_EQ(shot.Status, 0u) << shot.Errors;
        EXPECT_EQ(Names(dir_ / name.Wide), (std::vector<std::string>{"shot.png", "shot.txt"})) << shot.Errors;
        const ProgramRun missing = RunProgram(dir_, L"zubzab-sim.exe", L"--shot 2000:" + std::wstring(name.Wide) + L"/x/shot");
        EXPECT_EQ(missing.Status, 2u);
        EXPECT_NE(missing.Errors.find("there is no directory \"" + folder + "/x\""), std::string::npos) << missing.Errors;
        const ProgramRun record = RunProgram(dir_, L"zubzab.exe", L"--record " + std::wstring(name.Wide) + L"/x/r.keys");
        EXPECT_EQ(record.Status, 2u);
        EXPECT_NE(record.Errors.find("there is no directory \"" + folder + "/x\""), std::string::npos) << record.Errors;
    }
}

// The part file is NAME.part-PID-N beside its name, in sight, as on Linux; a
// name too long for the suffix gives up its start.
TEST_F(WindowsOutputFile, APartFileIsInSightBesideItsName) {
    const std::string suffix = ".part-" + std::to_string(GetCurrentProcessId()) + "-";
    const std::string longName(250, 'n');
    const struct {
        std::string Name;
        std::string PartStart;
    } cases[] = {
        {"out.txt", "out.txt" + suffix},
        {"日本語.wav", "日本語.wav" + suffix},
        {longName, longName.substr(longName.size() + suffix.size() + 1 - 255) + suffix},
    };
    for (const auto& c : cases) {
        OutputFile file(dir_.string() + "\\" + c.Name);
        file.Write("x");
        ASSERT_TRUE(file.Finish()) << c.Name << ": " << file.Error();
        const std::vector<std::string> names = Names(dir_);
        ASSERT_EQ(names.size(), 1u) << c.Name;
        EXPECT_EQ(names[0].rfind(c.PartStart, 0), 0u) << names[0];
        EXPECT_LE(names[0].size(), 255u) << names[0];
    }
    EXPECT_EQ(Entries(), 0u) << "a file not committed leaves no part file";
}

// Ctrl+C in the console during a long run ends zubzab-sim as SIGINT ends it
// on Linux, where a shell says 130, and removes the part files, which it has
// open, on the way: what was there stays as it was.
TEST_F(WindowsOutputFile, CtrlCInTheConsoleEndsARunAsSigintDoesLeavingNoPartFile) {
    fs::create_directories(dir_ / L"日本語");
    std::ofstream(dir_ / "big.wav", std::ios::binary) << "old";
    const struct {
        std::wstring Wav;
        std::vector<std::string> After;
    } cases[] = {
        {L"big.wav", {"big.wav", "日本語"}},
        {L"日本語\\new.wav", {"big.wav", "日本語"}},
    };
    // Whatever the part file's name, once the program has it open.
    const auto partFiles = [](const std::wstring& wav) {
        const fs::path path(wav);
        return (path.parent_path() / (L"*" + path.filename().wstring() + L".part-{pid}-*")).wstring();
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(dir_, L"press-ctrl-c.exe",
                                   L"\"" + partFiles(c.Wav) + L"\" \"\\\"" + (ProgramsFolder() / L"zubzab-sim.exe").wstring() +
                                       L"\\\" --keys 100:space --until 3600000 --wav " + c.Wav + L"\"");
        EXPECT_EQ(run.Status, 130u) << run.Errors;
        EXPECT_EQ(Names(dir_), c.After) << run.Errors;
        EXPECT_EQ(Read(dir_ / "big.wav"), "old");
    }
}

// A device is written where it is, and never taken for a file to replace.
TEST_F(WindowsOutputFile, NulIsWrittenInPlace) {
    EXPECT_TRUE(PlaceOf("NUL").IsCharacterDevice);
    OutputFile file("NUL");
    file.Write(std::string(100'000, 'x'));
    EXPECT_TRUE(file.Finish() && file.Commit()) << file.Error();
    EXPECT_EQ(Entries(), 0u);
    EXPECT_FALSE(WriteOutputFile("NUL", "bytes").has_value());
}

// A pipe whose reader takes nothing holds the write for no longer than its
// bound; one whose reader reads gets every byte.
TEST(WindowsStandardStreams, AWriteToAPipeNobodyReadsIsGivenUpInTime) {
    const struct {
        bool Reader;
        std::size_t Bytes;
    } cases[] = {{false, 1 << 20}, {true, 1 << 20}};
    for (const auto& c : cases) {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 4096));
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY);
        ASSERT_GE(fd, 0);
        std::size_t got = 0;
        std::thread reader;
        if (c.Reader) {
            reader = std::thread([&] {
                char piece[4096];
                DWORD n = 0;
                while (ReadFile(read, piece, sizeof piece, &n, nullptr) && n > 0) got += n;
            });
        }
        const auto start = std::chrono::steady_clock::now();
        const bool written = WriteWithin(fd, std::string(c.Bytes, 'x'), std::chrono::milliseconds(c.Reader ? 20000 : 200));
        const auto took = std::chrono::steady_clock::now() - start;
        if (c.Reader) {
            EXPECT_TRUE(written);
            _close(fd);  // the reader sees the end
            reader.join();
            EXPECT_EQ(got, c.Bytes);
        } else {
            EXPECT_FALSE(written);
            EXPECT_LT(took, std::chrono::seconds(10)) << "the write was not given up";
        }
        CloseHandle(read);
    }
}

}  // namespace
