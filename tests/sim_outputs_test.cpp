// SPDX-License-Identifier: MIT
// zubzab-sim's files: nothing the user had is lost. Every path is checked
// before any file is touched, a file is put in place only when the whole
// run has written it, and what is not a regular file is written where it
// is and never removed.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/key_names.h"
#include "hosts/common/speaker_synth.h"
#include "hosts/common/wav.h"
#include "hosts/headless/headless_run.h"
#include "machine/keys.h"
#include "support/sim.h"

namespace {

namespace fs = std::filesystem;

using SimOutputs = SimRun;

// Writes beyond a few kilobytes fail (EFBIG) instead of ending the
// program: a full disk, as a program meets it.
const SimShell FullDisk{.Before = "trap '' XFSZ; ulimit -f 16;"};

constexpr const char* Precious = "the user's own file\n";

// A FIFO in the scratch directory and a reader that takes all that comes
// through it while it lives.
class FifoReader {
public:
    explicit FifoReader(const fs::path& path) {
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd_, 0);
        thread_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                pollfd ready{fd_, POLLIN, 0};
                ::poll(&ready, 1, 20);
                const ssize_t got = ::read(fd_, buffer, sizeof buffer);
                if (got > 0) {
                    received_.append(buffer, static_cast<std::size_t>(got));
                } else if (stop_) {
                    return;
                } else if (got == 0) {
                    ::usleep(5000);  // no writer yet, or between writers
                }
            }
        });
    }
    ~FifoReader() { Stop(); }
    // All that came, once the writer is done.
    const std::string& Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
            ::close(fd_);
        }
        return received_;
    }

private:
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::string received_;
    std::thread thread_;
};

bool IsFifo(const fs::path& path) { return fs::is_fifo(fs::symlink_status(path)); }

TEST_F(SimOutputs, ARunThatFailsLeavesEveryFileAsItWas) {
    // The trace is already there; the WAV file cannot be written whole.
    std::ofstream(dir_ / "trace.txt") << Precious;
    std::ofstream(dir_ / "intro.png") << Precious;
    const SimResult result = Sim({"--keys", "500:x,3000:esc", "--trace", "trace.txt", "--shot", "100:intro",
                                  "--wav", "run.wav"},
                                 FullDisk);
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find("\"run.wav\" cannot be written"), std::string::npos) << result.Err;
    EXPECT_EQ(ReadFile(Path("trace.txt")), Precious);
    EXPECT_EQ(ReadFile(Path("intro.png")), Precious);
    // Nothing half-written is left beside them.
    EXPECT_EQ(Files(), (std::vector<std::string>{"intro.png", "trace.txt"}));
}

TEST_F(SimOutputs, ABadPathIsFoundBeforeAnyFileIsTouched) {
    std::ofstream(dir_ / "important.txt") << Precious;
    const SimResult result = Sim({"--keys", "500:x", "--trace", "important.txt", "--wav", "/proc/x/run.wav"});
    EXPECT_EQ(result.Status, 2) << result.Err;
    EXPECT_EQ(ReadFile(Path("important.txt")), Precious);
    EXPECT_EQ(Files(), std::vector<std::string>{"important.txt"});
}

// What the user may not write is refused before the run, with the reason,
// and the user's files stay as they were.
TEST_F(SimOutputs, WhatTheUserMayNotWriteIsRefusedBeforeTheRun) {
    std::ofstream(dir_ / "protected.txt") << Precious;
    fs::permissions(dir_ / "protected.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(dir_ / "closed");
    fs::permissions(dir_ / "closed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"--trace", "protected.txt"}, "--trace \"protected.txt\": \"protected.txt\" cannot be written: Permission denied"},
        {{"--wav", "closed/run.wav"}, "--wav \"closed/run.wav\": \"closed/run.wav\" cannot be made: cannot write in the "
                                      "directory \"closed\": Permission denied"},
        {{"--shot", "100:closed/shot"}, "cannot write in the directory \"closed\": Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.front());
        std::vector<std::string> args = {"--keys", "100:x,1000:x", "--until", "3000"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const SimResult result = Sim(args, Unprivileged());
        EXPECT_EQ(result.Status, 2) << result.Err;
        EXPECT_NE(result.LastErrLine.find(c.Message), std::string::npos) << result.LastErrLine;
    }
    EXPECT_EQ(ReadFile(Path("protected.txt")), Precious);
    EXPECT_EQ(Files(), (std::vector<std::string>{"closed", "protected.txt"}));
    EXPECT_TRUE(fs::is_empty(dir_ / "closed"));
}

TEST_F(SimOutputs, AFifoIsWrittenWhereItIsAndNeverRemoved) {
    {
        // A bad path beside it: refused before the FIFO is opened.
        FifoReader reader(dir_ / "trace.fifo");
        const SimResult refused = Sim({"--keys", "500:x", "--trace", "trace.fifo", "--wav", "/proc/x/run.wav"});
        EXPECT_EQ(refused.Status, 2);
        EXPECT_EQ(reader.Stop(), "");
        EXPECT_TRUE(IsFifo(dir_ / "trace.fifo"));
    }
    fs::remove(dir_ / "trace.fifo");
    {
        FifoReader reader(dir_ / "trace.fifo");
        const SimResult result = Sim({"--keys", "300:x,1000:x", "--until", "3000", "--trace", "trace.fifo"});
        EXPECT_EQ(result.Status, 0) << result.Err;
        const std::string trace = reader.Stop();
        EXPECT_TRUE(trace.starts_with("t=")) << trace.substr(0, 100);
        EXPECT_TRUE(IsFifo(dir_ / "trace.fifo"));
    }
}

TEST_F(SimOutputs, AReaderThatGoesIsAFailedWriteNotABrokenPipe) {
    // The FIFO's reader goes without reading. Two seconds of sound are far
    // more than a pipe holds, so however the two are scheduled, writing
    // them meets a pipe with no reader: EPIPE.
    ASSERT_EQ(::mkfifo((dir_ / "sound.fifo").c_str(), 0644), 0);
    std::thread reader([&] {
        const int fd = ::open((dir_ / "sound.fifo").c_str(), O_RDONLY);
        ::close(fd);
    });
    const SimResult result = Sim({"--keys", "300:x,2000:esc", "--wav", "sound.fifo"});
    reader.join();
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find("\"sound.fifo\" cannot be written"), std::string::npos) << result.Err;
}

TEST_F(SimOutputs, AFileReplacedKeepsItsModeAndALinkStaysALink) {
    std::ofstream(dir_ / "trace.txt") << Precious;
    fs::permissions(dir_ / "trace.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::ofstream(dir_ / "real-sound.txt") << Precious;
    fs::create_symlink("real-sound.txt", dir_ / "sound.txt");
    const SimResult result =
        Sim({"--keys", "300:x,1000:x", "--until", "3000", "--trace", "trace.txt", "--sound-log", "sound.txt"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(ReadFile(Path("trace.txt")).starts_with("t="));
    EXPECT_EQ(fs::status(dir_ / "trace.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(dir_ / "sound.txt"));
    EXPECT_TRUE(ReadFile(Path("real-sound.txt")).starts_with("300 523\n")) << ReadFile(Path("real-sound.txt"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"real-sound.txt", "sound.txt", "trace.txt"}));
}

// A file that a part file cannot stand in for is written over where it
// is, once the run has written it whole: the other name of a hard link
// keeps up with it, and another user's file that all may write, in a
// sticky directory such as /tmp, is written as the user asked, with the
// shot beside it, all of them or none.
TEST_F(SimOutputs, AFileThatCannotBeReplacedIsWrittenWhereItIs) {
    std::ofstream(dir_ / "trace.txt") << Precious;
    fs::create_hard_link(dir_ / "trace.txt", dir_ / "other-name.txt");
    const SimResult linked = Sim({"--keys", "300:x,1000:x", "--until", "3000", "--trace", "trace.txt"});
    EXPECT_EQ(linked.Status, 0) << linked.Err;
    EXPECT_TRUE(ReadFile(Path("other-name.txt")).starts_with("t=")) << "the other name kept the old contents";
    EXPECT_EQ(fs::hard_link_count(dir_ / "trace.txt"), 2u);

    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    fs::create_directory(dir_ / "sticky");
    fs::permissions(dir_ / "sticky", fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
    std::ofstream(dir_ / "sticky" / "trace.txt") << Precious;
    fs::permissions(dir_ / "sticky" / "trace.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const SimResult theirs =
        Sim({"--keys", "300:x,1000:x", "--until", "3000", "--shot", "1000:sticky/shot", "--trace", "sticky/trace.txt"},
            AsNobody);
    EXPECT_EQ(theirs.Status, 0) << theirs.Err;
    EXPECT_TRUE(ReadFile(Path("sticky/trace.txt")).starts_with("t=")) << theirs.Err;
    EXPECT_EQ(fs::status(dir_ / "sticky" / "trace.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                  fs::perms::others_read | fs::perms::others_write);
    struct stat st {};
    ::stat(Path("sticky/trace.txt").c_str(), &st);
    EXPECT_EQ(st.st_uid, 0u) << "the file changed hands";
    EXPECT_TRUE(fs::exists(dir_ / "sticky" / "shot.png"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "sticky")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shot.png", "shot.txt", "trace.txt"}));
}

// A disk that takes nothing more is found before the run, for the files
// opened at its start and for the shots made during it.
TEST_F(SimOutputs, AFullDiskIsFoundBeforeTheRun) {
    const SimShell full{.Before = "trap '' XFSZ; ulimit -f 2;"};
    std::ofstream(dir_ / "trace.txt") << Precious;
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"--trace", "trace.txt"}, "\"trace.txt\" cannot be written: File too large"},
        {{"--shot", "5000:shot"}, "--shot \"5000:shot\": \"shot.png\" cannot be written: File too large"},
        {{"--sound-log", "sound.txt", "--shot", "1000:shot"}, "cannot be written: File too large"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--keys", "300:x", "--until", "6000"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const SimResult result = Sim(args, full);
        EXPECT_EQ(result.Status, 2) << result.Err;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.find(" ms\n"), std::string::npos) << "the run began: " << result.Err;
        EXPECT_EQ(Files(), std::vector<std::string>{"trace.txt"});
        EXPECT_EQ(ReadFile(Path("trace.txt")), Precious);
    }
}

TEST_F(SimOutputs, TwoLinksToOneFileAreOneFile) {
    std::ofstream(dir_ / "log.txt") << Precious;
    fs::create_symlink("log.txt", dir_ / "other-name.txt");
    const SimResult result = Sim({"--keys", "300:x", "--trace", "log.txt", "--text-log", "other-name.txt"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find("both write \"other-name.txt\""), std::string::npos) << result.Err;
    EXPECT_EQ(ReadFile(Path("log.txt")), Precious);
}

TEST_F(SimOutputs, ADeviceMayTakeSeveralOutputs) {
    const SimResult result = Sim({"--keys", "300:x,2000:esc", "--trace", "/dev/null", "--sound-log", "/dev/null"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// /dev/stdout is whatever standard output is: a file, which gets the log,
// or a pipe, written where it is.
TEST_F(SimOutputs, StandardOutputCanTakeAnOutput) {
    const struct {
        const char* Name;
        SimShell Shell;
        const char* File;  // where the log arrives
    } cases[] = {
        {"a file", {}, "stdout.log"},
        {"a pipe", {.Stdout = "2>stderr.log | cat >piped.txt", .Stderr = ""}, "piped.txt"},
    };
    for (const auto& c : cases) {
        const SimResult result = Sim({"--keys", "300:esc", "--text-log", "/dev/stdout"}, c.Shell);
        EXPECT_EQ(result.Status, 0) << c.Name << ": " << result.Err;
        const std::string log = c.File == std::string("stdout.log") ? result.Out : ReadFile(Path(c.File));
        EXPECT_NE(log.find("ZubZab version 1.0"), std::string::npos) << c.Name << ": " << log.substr(0, 200);
        fs::remove(dir_ / c.File);
    }
    EXPECT_TRUE(Files().empty()) << Files().front();
}

// The help goes to standard output: when it does not arrive, the status
// says so.
TEST_F(SimOutputs, HelpThatCannotBeWrittenIsAFailure) {
    const struct {
        const char* Name;
        std::string Stdout;
        int Status;
    } cases[] = {
        {"a terminal or file", ">stdout.log", 0},
        {"a full disk", ">/dev/full", 1},
        {"a closed standard output", ">&-", 1},
    };
    for (const auto& c : cases) {
        const SimResult result = Sim({"--help"}, {.Stdout = c.Stdout});
        EXPECT_EQ(result.Status, c.Status) << c.Name << ": " << result.Err;
        if (c.Status == 0) {
            EXPECT_TRUE(result.Out.starts_with("usage: zubzab-sim")) << c.Name;
        } else {
            EXPECT_NE(result.Err.find("cannot write the help"), std::string::npos) << c.Name << ": " << result.Err;
        }
    }
}

// With standard error closed, the trace must not take its place and get
// the messages meant for it.
TEST_F(SimOutputs, AClosedStandardStreamTakesNoOutputsPlace) {
    const SimResult result = Sim({"--keys", "300:x,1000:x", "--until", "3000", "--trace", "trace.txt"}, {.Stderr = "2>&-"});
    EXPECT_EQ(result.Status, 0);
    const std::vector<std::string> lines = ReadLines(Path("trace.txt"));
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) ASSERT_TRUE(line.starts_with("t=")) << line;
}

// zubzab-sim started in the scratch directory, its messages in
// stderr.log, while the test goes on.
pid_t StartSim(const fs::path& dir, const std::vector<std::string>& args) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    // As a terminal would deliver them, whatever the test's own start.
    for (const int s : {SIGINT, SIGQUIT, SIGHUP}) ::signal(s, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int err = ::open("stderr.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(ZUBZAB_SIM_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(ZUBZAB_SIM_PATH, argv.data());
    ::_exit(127);
}

bool HasPartFile(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".part-") != std::string::npos) return true;
    }
    return false;
}

// Ended from outside in the middle of a long run, zubzab-sim leaves every
// file as it was and nothing beside them, and ends as the signal says.
TEST_F(SimOutputs, ASignalThatEndsARunLeavesEveryFileAsItWas) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
        std::ofstream(dir_ / "trace.txt") << Precious;
        const pid_t sim = StartSim(dir_, {"--keys", "300:x", "--until", "1000000000000", "--trace", "trace.txt",
                                          "--sound-log", "sound.txt", "--shot", "100:intro"});
        ASSERT_GT(sim, 0);
        // The outputs are open once their part files are there.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!HasPartFile(dir_) && std::chrono::steady_clock::now() < giveUp) ::usleep(10'000);
        EXPECT_TRUE(HasPartFile(dir_)) << signal;
        ::kill(sim, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(sim, &status, 0), sim);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": status " << status;
        fs::remove(dir_ / "stderr.log");
        EXPECT_EQ(Files(), std::vector<std::string>{"trace.txt"}) << signal;
        EXPECT_EQ(ReadFile(Path("trace.txt")), Precious) << signal;
    }
}

// A file-size limit met on the way is a failed write, said so, with
// nothing left behind.
TEST_F(SimOutputs, AFileSizeLimitIsAFailedWriteWithNothingLeft) {
    std::ofstream(dir_ / "trace.txt") << Precious;
    const SimResult result = Sim({"--keys", "300:x,3000:esc", "--trace", "trace.txt", "--wav", "run.wav"},
                                 {.Before = "ulimit -f 16;"});
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find("\"run.wav\" cannot be written: File too large"), std::string::npos) << result.Err;
    EXPECT_EQ(Files(), std::vector<std::string>{"trace.txt"});
    EXPECT_EQ(ReadFile(Path("trace.txt")), Precious);
}

// An output that is one of the key files, by whatever name, is refused
// before anything is written: the script stays as it was.
TEST_F(SimOutputs, AnOutputOverAKeyFileIsRefused) {
    const std::string script = "100:x\n";
    std::ofstream(dir_ / "game.keys") << script;
    std::ofstream(dir_ / "fault.txt") << script;
    fs::create_symlink("game.keys", dir_ / "link.keys");
    fs::create_hard_link(dir_ / "game.keys", dir_ / "hard.keys");
    const std::vector<std::string> before = Files();
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"--keys-file", "game.keys", "--trace", "game.keys"}, "--trace \"game.keys\" would write over --keys-file \"game.keys\""},
        {{"--keys-file", "game.keys", "--sound-log", "./game.keys"}, "--sound-log \"./game.keys\" would write over"},
        {{"--keys-file", "link.keys", "--text-log", "game.keys"}, "is the same file as \"link.keys\""},
        {{"--keys-file", "game.keys", "--wav", "hard.keys"}, "--wav \"hard.keys\" would write over"},
        {{"--keys-file", "fault.txt", "--shot", "500:fault"}, "--shot \"500:fault\" would write over --keys-file \"fault.txt\""},
    };
    for (const auto& c : cases) {
        const SimResult result = Sim(c.Args);
        EXPECT_EQ(result.Status, 2) << result.Err;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
        EXPECT_EQ(ReadFile(Path("game.keys")), script);
        EXPECT_EQ(ReadFile(Path("fault.txt")), script);
        EXPECT_EQ(Files(), before);
    }
}

// A shot whose time the run never reached is an output missing: the run
// fails, names the shot, and puts nothing in place.
TEST_F(SimOutputs, AShotNeverTakenIsAFailure) {
    std::ofstream(dir_ / "trace.txt") << Precious;
    const SimResult result = Sim({"--keys", "1000:esc", "--shot", "500:early", "--shot", "5000:late", "--trace", "trace.txt"});
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find("no shot \"late\": the run ended before 5000 ms"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Err.find("no shot \"early\""), std::string::npos) << result.Err;
    EXPECT_EQ(Files(), std::vector<std::string>{"trace.txt"});
    EXPECT_EQ(ReadFile(Path("trace.txt")), Precious);
}

// A FIFO as an output that nobody reads: the run gives up on it in time.
TEST_F(SimOutputs, AFifoNobodyReadsIsGivenUp) {
    ASSERT_EQ(::mkfifo((dir_ / "trace.fifo").c_str(), 0644), 0);
    const SimResult result = Sim({"--keys", "300:esc", "--trace", "trace.fifo"});
    EXPECT_EQ(result.Status, 2) << result.Err;
    EXPECT_NE(result.Err.find("\"trace.fifo\" cannot be opened: nothing read from the FIFO for 10 s"), std::string::npos)
        << result.Err;
    EXPECT_TRUE(IsFifo(dir_ / "trace.fifo"));
}

// The longest name a directory takes is an output like any other.
TEST_F(SimOutputs, AnOutputOfTheLongestNameIsWritten) {
    const std::string name = std::string(251, 't') + ".txt";
    const SimResult result = Sim({"--keys", "300:x,1000:x", "--until", "3000", "--trace", name});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(ReadFile(Path(name)).starts_with("t="));
    EXPECT_EQ(Files(), std::vector<std::string>{name});
}

// The sound log reaches its file as the run goes, not at its end: a run
// as long as a script may ask for keeps its memory flat.
TEST_F(SimOutputs, TheSoundReachesItsFileAsTheRunGoes) {
    const pid_t sim = StartSim(dir_, {"--keys", "300:x", "--until", "1000000000000", "--sound-log", "sound.txt"});
    ASSERT_GT(sim, 0);
    const auto partSize = [&] {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with("sound.txt.part-")) return fs::file_size(entry.path());
        }
        return std::uintmax_t{0};
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (partSize() < (4u << 20) && std::chrono::steady_clock::now() < giveUp) ::usleep(20'000);
    EXPECT_GE(partSize(), 4u << 20);
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
}

// What is written change by change is what the whole run's tones give, to
// a file on the disk (its header written last) and to a FIFO (first).
TEST_F(SimOutputs, TheSoundWrittenAsItGoesIsTheWholeRunsSound) {
    const std::vector<ScheduledKey> keys = {{300, *PrintableKey(' ')}, {700, LeftKey}, {900, EscKey}, {2000, EscKey}};
    HeadlessRun whole({.Keys = keys, .UntilMs = 5000, .KeepToneLog = true});
    whole.Run();
    std::string wav = WavHeader(SpeakerSampleRate, SampleAtMs(whole.Now(), SpeakerSampleRate));
    AppendWavSamples(whole.RenderSound(SpeakerSampleRate), wav);
    ASSERT_GT(wav.size(), 100'000u);

    const std::vector<std::string> args = {"--keys", "300:space,700:left,900:esc,2000:esc", "--until", "5000"};
    std::vector<std::string> toFiles = args;
    toFiles.insert(toFiles.end(), {"--sound-log", "sound.txt", "--wav", "run.wav"});
    const SimResult result = Sim(toFiles);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(ReadFile(Path("sound.txt")), whole.SoundLogText());
    EXPECT_TRUE(ReadFile(Path("run.wav")) == wav) << "the WAV file differs";

    FifoReader reader(dir_ / "run.fifo");
    std::vector<std::string> toFifo = args;
    toFifo.insert(toFifo.end(), {"--wav", "run.fifo"});
    EXPECT_EQ(Sim(toFifo).Status, 0);
    EXPECT_TRUE(reader.Stop() == wav) << "the WAV stream differs";
}

}  // namespace
