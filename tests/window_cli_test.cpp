// zubzab as a program, run with no display: what its command line answers
// before any window would open. A program that tried to open one would end
// with status 1 and "no display"; these end before that.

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
