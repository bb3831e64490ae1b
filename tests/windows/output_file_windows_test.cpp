// SPDX-License-Identifier: MIT
// The programs' edge with the user in Windows' terms, under wine: output
// files written in binary and replaced whole, identity by volume and file
// index, NUL and pipes written in place, and a write to a pipe that nobody
// reads given up after its bound.

#include <windows.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "cli/output_file.h"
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
    fs::path dir_;
};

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
