// SPDX-License-Identifier: MIT
// The programs' edge with the user: outside text quoted safely, output
// files that lose nothing, a write to a stuck reader that gives up in time.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/part_files.h"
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
        // What turns the direction of the text after it, whatever else is there.
        {"evil\xe2\x80\xaetxt.exe", "\"evil\\u202Etxt.exe\""},
        {"\xe2\x81\xa6" "a\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c", "\"\\u2066a\\u2069\\u200F\\u061C\""},
        // What shows as nothing, or as a blank that is not a space.
        {"\xe2\x80\x8b\xe2\x80\xaa", "\"\\u200B\\u202A\""},
        {"\xef\xbb\xbf" "100", "\"\\uFEFF100\""},
        {"a\xc2\xa0" "b\xc2\xad" "c\xe2\x80\x8d\xe2\x81\xa0\xe3\x80\x80", "\"a\\u00A0b\\u00ADc\\u200D\\u2060\\u3000\""},
        {"x\xe2\x80\xa8y\xef\xb8\x8f", "\"x\\u2028y\\uFE0F\""},
        {"tag\xf3\xa0\x81\x81", "\"tag\\U000E0041\""},
        {"\xe2\x80\x8a\xe2\x80\x8e", "\"\\u200A\\u200E\""},
        {"\xe2\xa0\x80\xe2\xa0\x81", "\"\\u2800\xe2\xa0\x81\""},  // a braille dot stays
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
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    // A Unix socket at `path`, bound and left there.
    static fs::path Socket(const fs::path& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
        ::close(fd);
        return path;
    }
    // `body` in a child process, as the user nobody when `asNobody` (which
    // needs root: the test runs as root in CI); its exit status, 0 for
    // all well.
    static int InChild(bool asNobody, const std::function<int()>& body) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (asNobody && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
                             ::setresuid(Nobody, Nobody, Nobody) != 0)) {
                ::_exit(98);
            }
            ::_exit(body());
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // What `body` answers in such a child, through a pipe; nullopt when the
    // child could not become the user nobody.
    static std::optional<std::string> AnswerInChild(bool asNobody, const std::function<std::string()>& body) {
        int pipe[2];
        if (::pipe(pipe) != 0) return "no pipe";
        const int status = InChild(asNobody, [&] {
            ::close(pipe[0]);
            const std::string answer = body();
            return ::write(pipe[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1;
        });
        ::close(pipe[1]);
        std::string answer;
        char buffer[512];
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
        ::close(pipe[0]);
        if (status == 98) return std::nullopt;
        if (status != 0) return "the child failed with " + std::to_string(status);
        return answer;
    }
    static constexpr uid_t Nobody = 65534;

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
        // In sight, and saying what it is and whose.
        EXPECT_EQ(Names()[1].rfind("out.txt.part-" + std::to_string(::getpid()) + "-", 0), 0u) << Names()[1];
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
        {Socket(dir_ / "sock").string(), "is a socket, which takes no file"},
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
    EXPECT_EQ(Entries(), 3u);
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

// A name as long as a directory takes: the part file beside it gives up
// the start of the name, not the write.
TEST_F(OutputFileTest, TheLongestNamesCanBeWritten) {
    for (const std::size_t length : {230u, 240u, 250u, 254u, 255u}) {
        const fs::path path = dir_ / (std::string(length - 4, 'n') + ".txt");
        const auto failure = WriteOutputFile(path.string(), "long");
        EXPECT_FALSE(failure) << length << ": " << failure.value_or("");
        EXPECT_EQ(Read(path), "long") << length;
        fs::remove(path);
    }
    // Characters of more than one byte are cut whole.
    std::string wide;
    while (wide.size() < 254) wide += "\xc3\xa9";
    const auto failure = WriteOutputFile((dir_ / wide).string(), "wide");
    EXPECT_FALSE(failure) << failure.value_or("");
    EXPECT_EQ(Entries(), 1u);
}

// A file that the part file cannot stand in for is written over where it
// is once the part file is whole: the other name of a hard link, another
// user's file, another user's file in a sticky directory such as /tmp.
TEST_F(OutputFileTest, AFileThePartFileCannotStandInForIsWrittenWhereItIs) {
    const bool root = ::geteuid() == 0;
    fs::create_directory(dir_ / "sticky");
    fs::permissions(dir_ / "sticky", fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const struct {
        const char* Name;
        fs::path Path;
        fs::path Link;      // a second name of the file, or none
        uid_t Owner;        // the file's owner
        bool AsNobody;      // written by the user nobody
    } cases[] = {
        {"a hard link", dir_ / "linked.txt", dir_ / "other-name.txt", ::geteuid(), false},
        {"another user's file", dir_ / "theirs.txt", {}, root ? Nobody : ::geteuid(), false},
        {"another user's file in a sticky directory", dir_ / "sticky" / "theirs.txt", {}, ::geteuid(), root},
        {"a hard link in a sticky directory", dir_ / "sticky" / "linked.txt", dir_ / "sticky" / "second.txt", ::geteuid(), root},
    };
    for (const auto& c : cases) {
        std::ofstream(c.Path) << "old contents, longer than the new";
        fs::permissions(c.Path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        if (!c.Link.empty()) fs::create_hard_link(c.Path, c.Link);
        ASSERT_EQ(::chown(c.Path.c_str(), c.Owner, static_cast<gid_t>(-1)), 0) << c.Name;
        struct stat before {};
        ::stat(c.Path.c_str(), &before);
        const int status = InChild(c.AsNobody, [&] {
            OutputFile file(c.Path.string());
            file.Write("new");
            if (!file.Finish() || !file.Commit()) {
                std::fprintf(stderr, "%s: %s\n", c.Name, file.Error().c_str());
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(status, 0) << c.Name;
        EXPECT_EQ(Read(c.Path), "new") << c.Name;
        if (!c.Link.empty()) {
            EXPECT_EQ(Read(c.Link), "new") << c.Name << ": the other name";
        }
        struct stat after {};
        ::stat(c.Path.c_str(), &after);
        EXPECT_EQ(after.st_uid, before.st_uid) << c.Name;
        EXPECT_EQ(after.st_gid, before.st_gid) << c.Name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.Name;
        EXPECT_EQ(after.st_nlink, before.st_nlink) << c.Name;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"linked.txt", "other-name.txt", "sticky", "theirs.txt"}));
}

// What the permissions keep the user from writing is found before anything
// is touched: a write-protected file, a new file in a directory the user
// may not write in, and a file there that would be replaced from beside it.
// Root may write anything, so as root the checks run as the user nobody.
TEST_F(OutputFileTest, WhatThePermissionsForbidIsFoundBeforeAnythingIsTouched) {
    const bool root = ::geteuid() == 0;
    const fs::path open = dir_ / "open";
    const fs::path closed = dir_ / "closed";
    fs::create_directory(open);
    fs::create_directory(closed);
    for (const fs::path& file : {open / "protected.txt", open / "free.txt", closed / "free.txt"}) {
        std::ofstream(file) << "the user's own";
    }
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(open / "protected.txt", readable);
    fs::permissions(open / "free.txt", readable | writable);
    fs::permissions(closed / "free.txt", readable | writable);
    fs::permissions(open, fs::perms::all);
    fs::permissions(closed, fs::perms::all & ~writable);
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
    const struct {
        fs::path Path;
        std::string Problem;  // empty: none
    } cases[] = {
        {open / "free.txt", ""},
        {open / "new.txt", ""},
        {open / "protected.txt", "cannot be written: Permission denied"},
        {closed / "new.txt", "cannot be made: cannot write in the directory " + Quoted(closed.string()) + ": Permission denied"},
        {closed / "free.txt", "cannot be replaced: cannot write in the directory " + Quoted(closed.string()) +
                                  ": Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        const auto said = AnswerInChild(root, [&] { return OutputPathProblem(c.Path.string()).value_or(""); });
        if (!said) GTEST_SKIP() << "root cannot become the user nobody here, so no check can meet a permission";
        EXPECT_EQ(*said, c.Problem);
    }
    fs::permissions(closed, fs::perms::owner_all);
    for (const fs::path& file : {open / "protected.txt", open / "free.txt", closed / "free.txt"}) {
        EXPECT_EQ(Read(file), "the user's own") << file;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(open), {}), 2) << "a check made a file";
    EXPECT_EQ(std::distance(fs::directory_iterator(closed), {}), 1);
}

// A disk that is full, or a limit on file sizes, shows when the file is
// opened, before anything is written into it and nothing is left.
TEST_F(OutputFileTest, AFullDiskShowsWhenTheFileIsOpened) {
    std::ofstream(dir_ / "old.txt") << "old";
    for (const char* name : {"new.txt", "old.txt"}) {
        const int status = InChild(false, [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit tiny{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &tiny);
            const OutputFile file((dir_ / name).string());
            if (file.Ok()) return 1;
            return file.Error() == "cannot be written: File too large" ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << name;
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(Read(dir_ / "old.txt"), "old");
}

// A FIFO whose reader takes nothing, or a stopped terminal: a bounded
// write gives up when nothing was taken for its time, or when the program
// is asked again to end; a reader that reads gets all.
TEST_F(OutputFileTest, ABoundedWriteGivesUpOnAReaderThatTakesNothing) {
    std::signal(SIGPIPE, SIG_IGN);
    const fs::path fifo = dir_ / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int idle = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // never reads
    ASSERT_GE(idle, 0);
    const std::string recording(300'000, 'k');
    {
        OutputFile file(fifo.string());
        file.BoundWrites({.Silence = std::chrono::milliseconds(300)});
        file.Write(recording);
        EXPECT_FALSE(file.Finish());
        EXPECT_EQ(file.Error(), "cannot be written: it took nothing for 1 s");
    }
    {
        std::atomic<bool> again{false};
        OutputFile file(fifo.string());
        file.BoundWrites({.Silence = std::chrono::hours(1), .GivenUp = [&] { return again.load(); }});
        std::thread second([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            again = true;
        });
        file.Write(recording);
        EXPECT_FALSE(file.Finish());
        EXPECT_EQ(file.Error(), "cannot be written: given up when asked again to end");
        second.join();
    }
    ::close(idle);
    {
        // A terminal stopped as by Ctrl+S.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        const std::string terminal = ::ptsname(master);
        const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        ASSERT_EQ(::tcflow(slave, TCOOFF), 0);
        OutputFile file(terminal);
        file.BoundWrites({.Silence = std::chrono::milliseconds(300)});
        file.Write(recording);
        EXPECT_FALSE(file.Finish());
        EXPECT_EQ(file.Error(), "cannot be written: it took nothing for 1 s");
        ::close(slave);
        ::close(master);
    }

    std::string received;
    std::thread reader([&] {
        const int in = ::open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t got; (got = ::read(in, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<std::size_t>(got));
            if (received.size() % 65536 < 4096) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(in);
    });
    {
        OutputFile file(fifo.string());
        file.BoundWrites({.Silence = std::chrono::seconds(10)});
        file.Write(recording);
        EXPECT_TRUE(file.Finish()) << file.Error();
        EXPECT_TRUE(file.Commit());
    }
    reader.join();
    EXPECT_EQ(received, recording);
}

// A FIFO that nobody opens to read: given up after the wait, not waited on
// for ever; one that somebody reads is written.
TEST_F(OutputFileTest, AFifoNobodyReadsIsGivenUpInTime) {
    const fs::path fifo = dir_ / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto start = std::chrono::steady_clock::now();
    OutputFile unread(fifo.string(), std::chrono::milliseconds(300));
    EXPECT_FALSE(unread.Ok());
    EXPECT_EQ(unread.Error(), "cannot be opened: nothing read from the FIFO for 1 s");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    std::string received;
    std::thread reader([&] {
        // A reader that comes a little late is still in time.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(fifo);
        std::getline(in, received);
    });
    OutputFile read(fifo.string(), std::chrono::seconds(30));
    read.Write("through\n");
    EXPECT_TRUE(read.Commit()) << read.Error();
    reader.join();
    EXPECT_EQ(received, "through");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// An output that is an input by any name: the same path, another path, a
// link, a hard link. A device or a FIFO read and written is none.
TEST_F(OutputFileTest, AnOutputOverAnInputIsFoundByAnyName) {
    std::ofstream(dir_ / "game.keys") << "100:x\n";
    std::ofstream(dir_ / "other.keys") << "100:x\n";
    fs::create_symlink("game.keys", dir_ / "link.keys");
    fs::create_hard_link(dir_ / "game.keys", dir_ / "hard.keys");
    ASSERT_EQ(::mkfifo((dir_ / "p.fifo").c_str(), 0644), 0);
    const std::string input = (dir_ / "game.keys").string();
    const struct {
        std::string Output;
        bool Over;
    } cases[] = {
        {input, true},
        {(dir_ / "." / "game.keys").string(), true},
        {(dir_ / "link.keys").string(), true},
        {(dir_ / "hard.keys").string(), true},
        {(dir_ / "other.keys").string(), false},
        {(dir_ / "new.keys").string(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(WritesOver(c.Output, input), c.Over) << c.Output;
    EXPECT_FALSE(WritesOver("/dev/null", "/dev/null"));
    EXPECT_FALSE(WritesOver((dir_ / "p.fifo").string(), (dir_ / "p.fifo").string()));

    const std::vector<NamedPath> outputs = {{"--trace \"t\"", (dir_ / "t").string()}, {"--wav \"w\"", (dir_ / "hard.keys").string()}};
    const std::vector<NamedPath> inputs = {{"--keys-file \"k\"", input}};
    EXPECT_EQ(OutputOverInputProblem(outputs, inputs).value_or(""),
              "--wav \"w\" would write over --keys-file \"k\", which it reads: " + Quoted((dir_ / "hard.keys").string()) +
                  " is the same file as " + Quoted(input));
    EXPECT_FALSE(OutputOverInputProblem(std::span(outputs).first(1), inputs));
}

// An input that cannot be read says why; one that never ends or never
// comes is given up at its bound.
TEST_F(OutputFileTest, AnInputIsReadWithinItsBoundsOrSaysWhy) {
    std::ofstream(dir_ / "keys") << "100:x\n";
    ASSERT_EQ(::mkfifo((dir_ / "silent.fifo").c_str(), 0644), 0);
    ::chmod(std::string(dir_ / "keys").c_str(), 0);
    const bool root = ::access((dir_ / "keys").c_str(), R_OK) == 0;  // root reads it anyway
    const InputLimits limits{.MaxBytes = 1 << 20, .What = "a key file", .Silence = std::chrono::milliseconds(300)};
    // At the bound, and a byte beyond it.
    std::ofstream(dir_ / "most") << std::string(limits.MaxBytes, '#');
    std::ofstream(dir_ / "beyond") << std::string(limits.MaxBytes + 1, '#');
    const struct {
        std::string Path;
        std::string Message;
    } cases[] = {
        {"/nonexistent", "cannot read \"/nonexistent\": No such file or directory"},
        {"/nonexistent/x", "cannot read \"/nonexistent/x\": No such file or directory"},
        {dir_.string(), "cannot read " + Quoted(dir_.string()) + ": it is a directory"},
        {"/dev/zero", "\"/dev/zero\" is larger than 1 MiB, the most a key file may hold"},
        {(dir_ / "silent.fifo").string(), "cannot read " + Quoted((dir_ / "silent.fifo").string()) + ": nothing came through it for 1 s"},
        {(dir_ / "keys").string(), root ? "" : "cannot read " + Quoted((dir_ / "keys").string()) + ": Permission denied"},
        {(dir_ / "most").string(), ""},
        {(dir_ / "beyond").string(), Quoted((dir_ / "beyond").string()) + " is larger than 1 MiB, the most a key file may hold"},
    };
    for (const auto& c : cases) {
        std::string contents = "as it was";
        const auto error = ReadInputFile(c.Path, contents, limits);
        EXPECT_EQ(error.value_or(""), c.Message) << c.Path;
        if (error) {
            EXPECT_EQ(contents, "as it was") << c.Path;
        }
    }
    // Root reads what the file's mode forbids; the user nobody meets it.
    if (root) {
        const auto said = AnswerInChild(true, [&] {
            std::string contents;
            return ReadInputFile((dir_ / "keys").string(), contents, limits).value_or("");
        });
        if (said) {
            EXPECT_EQ(*said, "cannot read " + Quoted((dir_ / "keys").string()) + ": Permission denied");
        }
    }
    std::string most;
    EXPECT_FALSE(ReadInputFile((dir_ / "most").string(), most, limits));
    EXPECT_EQ(most.size(), limits.MaxBytes);
    // Written to by a program that takes its time, and then ends.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ofstream(dir_ / "silent.fifo") << "100:x\n";
    });
    std::string contents;
    EXPECT_FALSE(ReadInputFile((dir_ / "silent.fifo").string(), contents, {.Silence = std::chrono::seconds(30)}));
    writer.join();
    EXPECT_EQ(contents, "100:x\n");
}

// A signal that ends the program removes the part files on its way, and
// still ends it; what was in place stays as it was.
TEST_F(OutputFileTest, ASignalThatEndsTheProgramLeavesNoPartFile) {
    std::ofstream(dir_ / "out.txt") << "old";
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(signal, SIG_DFL);  // however the test was started
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            RemovePartFilesOnSignals();
            OutputFile kept((dir_ / "out.txt").string());
            OutputFile finished((dir_ / "new.txt").string());
            finished.Write("new");
            finished.Finish();
            kept.Write("half");
            ::raise(signal);
            ::_exit(99);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": status " << status;
        EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"}) << signal;
        EXPECT_EQ(Read(dir_ / "out.txt"), "old");
    }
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
