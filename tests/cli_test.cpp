// The programs' edge with the user: outside text quoted safely, output
// files that lose nothing, a write to a stuck reader that gives up in time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/output_file.h"
#include "cli/quoted.h"
#include "cli/standard_streams.h"

namespace {

namespace fs = std::filesystem;

TEST(Quoted, ShowsOutsideTextShortAndWithoutControlCharacters) {
    const struct {
        std::string Text;
        std::string Shown;
    } cases[] = {
        {"esc", "\"esc\""},
        {"", "\"\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {"tab\there\nnewline", "\"tab\\there\\nnewline\""},
        {std::string("nul\0byte", 8), "\"nul\\x00byte\""},
        {"\x1b[2J\x07\x7f", "\"\\x1B[2J\\x07\\x7F\""},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},  // UTF-8 letters stay
        {"\xc2\x9b" "31m", "\"\\xC2\\x9B" "31m\""},                   // a C1 control does not
        {"\xc3(\xff\xed\xa0\x80", "\"\\xC3(\\xFF\\xED\\xA0\\x80\""},   // broken, invalid, a surrogate
        {"\xc0\xaf", "\"\\xC0\\xAF\""},                                // overlong
        {std::string(61, 'a'), "\"" + std::string(60, 'a') + "\xE2\x80\xA6\""},
        {std::string(60, 'a'), "\"" + std::string(60, 'a') + "\""},
        {std::string(59, 'a') + "\xc3\xa9\xc3\xa9", "\"" + std::string(59, 'a') + "\xc3\xa9\xE2\x80\xA6\""},
        {std::string(70, '\x01'), "\"" + [] {
             std::string shown;
             for (int i = 0; i < 60; ++i) shown += "\\x01";
             return shown;
         }() + "\xE2\x80\xA6\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Quoted(c.Text), c.Shown);
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("output-file-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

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

TEST_F(OutputFileTest, AFileAppearsOnlyWhenCommitted) {
    const fs::path path = dir_ / "out.txt";
    std::ofstream(path) << "old";
    {
        OutputFile file(path.string());
        file.Write(std::string(200'000, 'x'));  // more than is buffered
        ASSERT_TRUE(file.Finish()) << file.Error();
        EXPECT_EQ(Read(path), "old") << "finished but not committed";
        EXPECT_EQ(Entries(), 2u) << "the new file waits beside the old one";
        ASSERT_TRUE(file.Commit()) << file.Error();
    }
    EXPECT_EQ(Read(path), std::string(200'000, 'x'));
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, AFileNeverCommittedLeavesNothing) {
    const fs::path path = dir_ / "out.txt";
    std::ofstream(path) << "old";
    {
        OutputFile file(path.string());
        file.Write("new");
        EXPECT_TRUE(file.Finish());
    }
    {
        OutputFile unfinished((dir_ / "new.txt").string());
        unfinished.Write("new");
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, WhatStandsInTheWayIsFoundWithoutTouchingAnything) {
    std::ofstream(dir_ / "file") << "x";
    fs::create_directory(dir_ / "sub");
    const struct {
        std::string Path;
        const char* Problem;  // empty: none
    } cases[] = {
        {(dir_ / "new.txt").string(), ""},
        {(dir_ / "file").string(), ""},
        {"/dev/null", ""},
        {(dir_ / "sub").string(), "is a directory"},
        {(dir_ / "missing" / "x").string(), "cannot be made: there is no directory"},
        {(dir_ / "file" / "x").string(), "cannot be made: "},
        {"", "no file named"},
    };
    for (const auto& c : cases) {
        const auto problem = OutputPathProblem(c.Path);
        if (std::string(c.Problem).empty()) {
            EXPECT_FALSE(problem) << c.Path << ": " << problem.value_or("");
        } else {
            ASSERT_TRUE(problem) << c.Path;
            EXPECT_NE(problem->find(c.Problem), std::string::npos) << *problem;
        }
    }
    EXPECT_EQ(Entries(), 2u);
}

TEST_F(OutputFileTest, OnePlaceWhateverTheName) {
    std::ofstream(dir_ / "a") << "x";
    fs::create_symlink("a", dir_ / "link");
    EXPECT_EQ(PlaceOf((dir_ / "a").string()), PlaceOf((dir_ / "link").string()));
    EXPECT_EQ(PlaceOf((dir_ / "new").string()), PlaceOf((dir_ / "sub" / ".." / "new").string()));
    EXPECT_EQ(PlaceOf((dir_ / "new").string()), PlaceOf((dir_ / "." / "new").string()));
    EXPECT_FALSE(PlaceOf((dir_ / "a").string()) == PlaceOf((dir_ / "new").string()));
    EXPECT_TRUE(PlaceOf("/dev/null").IsCharacterDevice);
}

// A pipe whose reader never reads, or has gone: the write gives up, at the
// latest when its time is up.
TEST(WriteWithin, GivesUpOnAReaderThatDoesNotTakeIt) {
    std::signal(SIGPIPE, SIG_IGN);
    int full[2];
    ASSERT_EQ(::pipe(full), 0);
    ::fcntl(full[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(full[1], block.data(), block.size()) > 0) {}
    ::fcntl(full[1], F_SETFL, 0);
    EXPECT_FALSE(WriteWithin(full[1], "the closing notice", std::chrono::milliseconds(100)));
    ::close(full[0]);
    ::close(full[1]);

    int gone[2];
    ASSERT_EQ(::pipe(gone), 0);
    ::close(gone[0]);
    EXPECT_FALSE(WriteWithin(gone[1], "the closing notice", std::chrono::seconds(5)));
    ::close(gone[1]);

    int open[2];
    ASSERT_EQ(::pipe(open), 0);
    const std::string notice(10'000, 'n');  // in many pieces, more than one write
    std::string received;
    EXPECT_TRUE(WriteWithin(open[1], notice.substr(0, 8000), std::chrono::seconds(5)));
    ::close(open[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(open[0], buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(got));
    ::close(open[0]);
    EXPECT_EQ(received, notice.substr(0, 8000));
}

}  // namespace
