// SPDX-License-Identifier: MIT
// zubzab as a program, run with no display: what its command line answers
// before any window would open. A program that tried to open one would end
// with status 1 and "no display"; these end before that.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/sim.h"

namespace {

using WindowCli = SimRun;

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
    const struct {
        std::vector<std::string> Args;
        std::string Message;  // what follows "zubzab: "
    } cases[] = {
        {{"--record", "missing/r.keys"}, "--record: \"missing/r.keys\" cannot be made: there is no directory \"missing\""},
        {{"--record", "folder"}, "--record: \"folder\" is a directory"},
        {{"--record", "game.keys/r.keys"}, "--record: \"game.keys/r.keys\" cannot be made: \"game.keys\" is not a directory"},
        // Writable to root at first sight, but /proc takes no new file.
        {{"--record", "/proc/version"}, "--record: \"/proc/version\" "},
        {{"--replay", "game.keys", "--record", "game.keys"}, "--record and --replay cannot be used together"},
    };
    for (const auto& c : cases) {
        const SimResult result = RunProgram(ZUBZAB_PATH, c.Args);
        EXPECT_EQ(result.Status, 2) << c.Args.back() << ": " << result.Err;
        EXPECT_TRUE(result.Err.starts_with("zubzab: " + c.Message)) << result.Err;
        EXPECT_EQ(result.Err.find("no display"), std::string::npos) << "it tried to open a window: " << result.Err;
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    }
    EXPECT_EQ(ReadFile(Path("game.keys")), "100:x\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"folder", "game.keys"}));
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
