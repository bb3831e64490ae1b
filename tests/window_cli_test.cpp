// SPDX-License-Identifier: MIT
// zubzab as a program, run with no display: what its command line answers
// before any window would open. A program that tried to open one would end
// with status 1 and "no display"; these end before that.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/sim.h"

namespace {

using WindowCli = SimRun;

// A Unix socket at `path`, bound and left there.
void BindSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);
}

TEST_F(WindowCli, HelpAndVersionAreShownOnStandardOutputWithStatus0) {
    const SimResult help = RunProgram(ZUBZAB_PATH, {"--help"});
    EXPECT_EQ(help.Status, 0) << help.Err;
    EXPECT_TRUE(help.Out.starts_with("usage: zubzab [option]\n")) << help.Out;
    for (const char* option : {"--record FILE", "--replay FILE", "--help", "--version"}) {
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.Err, "");

    const SimResult version = RunProgram(ZUBZAB_PATH, {"--version"});
    EXPECT_EQ(version.Status, 0) << version.Err;
    EXPECT_TRUE(version.Out.starts_with("zubzab 1.0\n")) << version.Out;
    EXPECT_EQ(version.Err, "");
}

TEST_F(WindowCli, ABadCommandLineIsNamedWithStatus2AndTouchesNoFile) {
    std::ofstream(Path("mine.keys")) << "kept\n";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--record", "mine.keys", "--frobnicate"},
                                                 {"--record=mine.keys", "extra"},
                                                 {"--replay", "mine.keys"}}) {
        const SimResult result = RunProgram(ZUBZAB_PATH, args);
        EXPECT_EQ(result.Status, 2) << args.back() << ": " << result.Err;
        EXPECT_TRUE(result.Err.starts_with("zubzab: ")) << result.Err;
        EXPECT_NE(result.Err.find("(see zubzab --help)"), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.find("no display"), std::string::npos) << "it tried to open a window: " << result.Err;
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(ReadFile(Path("mine.keys")), "kept\n");
    }
    EXPECT_NE(RunProgram(ZUBZAB_PATH, {"--frobnicate"}).Err.find("\"--frobnicate\""), std::string::npos);
}

// A recording that could not be kept is refused before the session, not
// found out after it: a place that takes no file, and the file being
// played back.
TEST_F(WindowCli, ARecordingThatCouldNotBeKeptIsRefusedBeforeAnyWindow) {
    std::filesystem::create_directory(Path("folder"));
    std::ofstream(Path("game.keys")) << "100:x\n";
    BindSocket(Path("sock"));
    // What the user may not write: a write-protected file, a directory
    // closed to new files.
    std::ofstream(Path("protected.keys")) << "kept\n";
    std::filesystem::permissions(Path("protected.keys"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
    std::filesystem::create_directory(Path("closed"));
    std::filesystem::permissions(Path("closed"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
    const struct {
        std::vector<std::string> Args;
        std::string Message;  // what follows "zubzab: "
        SimShell Shell{};
    } cases[] = {
        {{"--record", "missing/r.keys"}, "--record: \"missing/r.keys\" cannot be made: there is no directory \"missing\""},
        {{"--record", "folder"}, "--record: \"folder\" is a directory"},
        {{"--record", "game.keys/r.keys"}, "--record: \"game.keys/r.keys\" cannot be made: \"game.keys\" is not a directory"},
        // Writable to root at first sight, but /proc takes no new file.
        {{"--record", "/proc/version"}, "--record: \"/proc/version\" "},
        {{"--replay", "game.keys", "--record", "game.keys"}, "--record and --replay cannot be used together"},
        // What the end would meet, met at the start: a socket, a terminal
        // that is none, a disk that takes nothing more.
        {{"--record", "sock"}, "--record: \"sock\" is a socket, which takes no file"},
        {{"--record", "/dev/tty"}, "--record: \"/dev/tty\" cannot be opened: No such device or address", {.Before = "setsid -w"}},
        {{"--record", "full.keys"}, "--record: \"full.keys\" cannot be written: File too large", {.Before = "ulimit -f 2;"}},
        {{"--record", "protected.keys"}, "--record: \"protected.keys\" cannot be written: Permission denied", Unprivileged()},
        {{"--record", "closed/r.keys"},
         "--record: \"closed/r.keys\" cannot be made: cannot write in the directory \"closed\": Permission denied",
         Unprivileged()},
    };
    for (const auto& c : cases) {
        const SimResult result = RunProgram(ZUBZAB_PATH, c.Args, c.Shell);
        EXPECT_EQ(result.Status, 2) << c.Args.back() << ": " << result.Err;
        EXPECT_TRUE(result.Err.starts_with("zubzab: " + c.Message)) << result.Err;
        EXPECT_EQ(result.Err.find("no display"), std::string::npos) << "it tried to open a window: " << result.Err;
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    }
    EXPECT_EQ(ReadFile(Path("game.keys")), "100:x\n");
    EXPECT_EQ(ReadFile(Path("protected.keys")), "kept\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"closed", "folder", "game.keys", "protected.keys", "sock"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("closed")), {}), 0);
}

// Another user's file that all may write, in a sticky directory such as
// /tmp, is written where it is at the end: it is taken at the start, and the
// window goes on to look for its display.
TEST_F(WindowCli, AnotherUsersFileInAStickyDirectoryIsTakenToBeWrittenWhereItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    std::filesystem::create_directory(Path("sticky"));
    std::filesystem::permissions(Path("sticky"), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    std::ofstream(Path("sticky/theirs.keys")) << "kept\n";
    std::filesystem::permissions(Path("sticky/theirs.keys"), std::filesystem::perms::all & ~std::filesystem::perms::owner_exec &
                                                                 ~std::filesystem::perms::group_exec & ~std::filesystem::perms::others_exec);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    const SimResult result = RunProgram(ZUBZAB_PATH, {"--record", "sticky/theirs.keys"}, AsNobody);
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_TRUE(result.Err.starts_with("zubzab: no display")) << result.Err;
    EXPECT_EQ(ReadFile(Path("sticky/theirs.keys")), "kept\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("sticky")), {}), 1);
}

// Without a runtime directory no Wayland compositor can be reached; the
// first word on standard error is ours, not the Wayland library's.
TEST_F(WindowCli, WithoutARuntimeDirectoryTheNoDisplayMessageComesAlone) {
    const SimResult result = RunProgram(ZUBZAB_PATH, {}, {.Before = "env -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER"});
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_TRUE(result.Err.starts_with("zubzab: no display to show the game on")) << result.Err;
    EXPECT_EQ(result.Err.find("XDG_RUNTIME_DIR"), std::string::npos) << result.Err;
}

// A key file that does not parse is refused by zubzab --replay with the
// message zubzab-sim --keys-file gives for it.
TEST_F(WindowCli, AReplayThatDoesNotParseGetsTheMessageOfZubzabSim) {
    std::ofstream(Path("bad.keys")) << "# fine so far\n100:x 250:left\n900:x:y\n";
    const SimResult window = RunProgram(ZUBZAB_PATH, {"--replay", "bad.keys"});
    const SimResult sim = Sim({"--keys-file", "bad.keys"});
    EXPECT_EQ(window.Status, 2);
    EXPECT_EQ(sim.Status, 2);
    const std::string about = "\"bad.keys\": line 3: item \"900:x:y\": unknown key name \"x:y\" (see ";
    EXPECT_EQ(window.Err, "zubzab: --replay: " + about + "zubzab --help)\n");
    EXPECT_EQ(sim.Err, "zubzab-sim: --keys-file: " + about + "zubzab-sim --help)\n");
}

// A key file as an editor saves it, with a byte order mark or with CR LF
// line ends, plays in both, as in the page: the window goes on to look for
// its display.
TEST_F(WindowCli, AKeyFileAsAnEditorSavesItIsTakenByTheWindowAndTheSim) {
    std::ofstream(Path("plain.keys")) << "100:x\n200:esc\n";
    const SimResult plain = Sim({"--keys-file", "plain.keys", "--until", "1000"});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    for (const std::string contents : {"\xEF\xBB\xBF" "100:x\n200:esc\n", "# saved on Windows\r\n100:x\r\n200:esc\r\n",
                                       "\xEF\xBB\xBF" "100:x # go\r\n200:esc\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(contents));
        std::ofstream(Path("edited.keys"), std::ios::binary) << contents;
        const SimResult window = RunProgram(ZUBZAB_PATH, {"--replay", "edited.keys"});
        EXPECT_EQ(window.Status, 1) << window.Err;
        EXPECT_TRUE(window.Err.starts_with("zubzab: no display")) << window.Err;
        const SimResult sim = Sim({"--keys-file", "edited.keys", "--until", "1000"});
        EXPECT_EQ(sim.Status, 0) << sim.Err;
        EXPECT_EQ(sim.LastErrLine, plain.LastErrLine) << sim.Err;
    }
}

}  // namespace

namespace {

// A pack, and a recording of it, are checked before any window opens: a
// bad pack with each of its errors, a recording with the pack it needs.
TEST_F(WindowCli, APackAndItsRecordingAreCheckedBeforeAnyWindow) {
    std::ofstream(Path("bad.pack")) << "pack \"Bad\"\nlevel\nBar 1 2 3\nLine 1\n";
    std::ofstream(Path("good.pack")) << "pack \"Good\"\nlevel\nCutGoalGap 160\n";
    std::ofstream(Path("ten.keys")) << "# ZubZab\n100:x\n";
    std::ofstream(Path("other.keys")) << "# ZubZab\n# pack \"Other\" sha256 " << std::string(64, '0') << "\n100:x\n";
    const struct {
        std::vector<std::string> Args;
        std::string Err;
    } cases[] = {
        {{"--levels", "bad.pack"},
         "zubzab: --levels \"bad.pack\": line 3, column 1: Bar takes 4 numbers, found 3\n"
         "zubzab: --levels \"bad.pack\": line 4, column 1: Line takes 4 numbers, found 1\n"},
        {{"--levels", "good.pack", "--replay", "ten.keys"},
         "zubzab: --replay \"ten.keys\": it was recorded with the ten built-in levels, not with the level pack \"Good\""},
        {{"--replay", "other.keys"},
         "zubzab: --replay \"other.keys\": it was recorded with the level pack \"Other\" (SHA-256 " + std::string(64, '0') +
             "): give that pack with --levels FILE\n"},
    };
    for (const auto& c : cases) {
        const SimResult result = RunProgram(ZUBZAB_PATH, c.Args);
        EXPECT_EQ(result.Status, 2) << result.Err;
        EXPECT_TRUE(result.Err.starts_with(c.Err)) << result.Err;
        EXPECT_EQ(result.Err.find("no display"), std::string::npos) << "it tried to open a window: " << result.Err;
    }
}

}  // namespace
