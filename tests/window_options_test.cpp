// SPDX-License-Identifier: MIT
// zubzab's own command line: the options a player gives, and the ones that
// are refused before any window opens, each with a message naming the fault.

#include <fstream>
#include <string>
#include <vector>

#include "apps/zubzab/window_options.h"
#include "cli/quoted.h"
#include "hosts/common/key_names.h"
#include "support/sim.h"

namespace {

// Checks the parsing of zubzab's command line by calling the parser directly, without starting the
// program. The fixture writes one good and one bad key file to a scratch directory, and its
// parsing helper turns their bare names into full paths. One test takes accepted command lines and
// looks at the options that come out. The other runs once for each row of a table of refused ones
// and compares the whole message, after putting the same paths into the expected text.
class WindowOptionsTest : public SimRun {
protected:
    void SetUp() override {
        SimRun::SetUp();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test parses it. Its three entries, two of them on one line, are those the replay test
        // expects.
        std::ofstream(Path("game.keys")) << "# a recording\n100:x\n2000:pause 2500:left\n";
        std::ofstream(Path("bad.keys")) << "100:x\n200:nokey\n";
    }

    // The files named in `args` are those of the scratch directory.
    ParsedWindowCommandLine Parse(std::vector<std::string> args) const {
        for (std::string& arg : args) {
            for (const char* file : {"game.keys", "bad.keys", "missing.keys"}) {
                // Everything from the name to the end of the argument is replaced, which serves
                // both forms: "--replay=game.keys" keeps its "--replay=" and "game.keys" becomes
                // the path alone. Names not listed, such as out.keys, reach the parser as they
                // are.
                if (const auto at = arg.find(file); at != std::string::npos) arg.replace(at, arg.size() - at, Path(file));
            }
        }
        return ParseWindowCommandLine(args);
    }
};

TEST_F(WindowOptionsTest, TheOptionsOfAPlayerAreTakenInEitherForm) {
    EXPECT_EQ(Parse({}).Error, "");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--record", "out.keys"}, {"--record=out.keys"}}) {
        const auto parsed = Parse(args);
        EXPECT_EQ(parsed.Error, "");
        EXPECT_EQ(parsed.Options.RecordPath, "out.keys");
        EXPECT_TRUE(parsed.Options.ReplayPath.empty());
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--replay", "game.keys"}, {"--replay=game.keys"}}) {
        const auto parsed = Parse(args);
        // Ends the test on an error, as the replay's keys mean nothing if the file was not taken.
        ASSERT_EQ(parsed.Error, "");
        EXPECT_EQ(parsed.Options.ReplayPath, Path("game.keys"));
        // The key file is already read when parsing returns. A pause is an entry with a time and a
        // flag but no key.
        EXPECT_EQ(parsed.Options.Replay, (std::vector<ScheduledKey>{{100, *PrintableKey('x')},
                                                                   {.TimeMs = 2000, .Pause = true},
                                                                   {2500, LeftKey}}));
        EXPECT_TRUE(parsed.Options.RecordPath.empty());
    }
    // A pack goes with a recording or a replay, before or after it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--record", "out.keys", "--levels", "my.pack"},
                                                 {"--levels=my.pack", "--replay", "game.keys"}}) {
        const auto parsed = Parse(args);
        EXPECT_EQ(parsed.Error, "");
        // The fixture writes no my.pack, and still there is no error: parsing notes the path and
        // leaves the pack itself unread.
        EXPECT_EQ(parsed.Options.LevelsPath, "my.pack");
    }
    // Neither --version nor -h stops the parsing, so both are set, and a "--" with nothing after
    // it is no fault.
    const auto info = Parse({"--version", "-h", "--"});
    EXPECT_EQ(info.Error, "");
    EXPECT_TRUE(info.Options.Help);
    EXPECT_TRUE(info.Options.Version);
}

struct BadCase {
    // Ends the test's name, so it must be unique in the table and made of letters, digits and
    // underscores.
    const char* Name;
    std::vector<std::string> Args;
    std::string Message;  // what the parser says, with the test's paths as given
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.Name; }

// Near misses stand side by side: "--record" lacks its file, while "--record=" gives an empty one
// and gets another message. After "--" even "--help" is a stray argument.
const BadCase BadCases[] = {
    {"UnknownOption", {"--frobnicate"}, "unknown option \"--frobnicate\""},
    {"UnknownShortOption", {"-x"}, "unknown option \"-x\""},
    {"AbbreviatedOption", {"--rec", "out.keys"}, "unknown option \"--rec\""},
    {"StrayArgument", {"play"}, "unexpected argument \"play\""},
    {"ArgumentAfterTheEndOfOptions", {"--", "--help"}, "unexpected argument \"--help\""},
    {"RecordWithoutAFile", {"--record"}, "option --record needs a file"},
    {"RecordWithAnEmptyFile", {"--record="}, "--record: no file given"},
    {"RecordTwice", {"--record", "a.keys", "--record=b.keys"}, "--record is given twice"},
    {"RecordAndReplay", {"--record", "a.keys", "--replay", "game.keys"}, "--record and --replay cannot be used together"},
    {"HelpWithAValue", {"--help=me"}, "option --help takes no value"},
    {"VersionWithAValue", {"--version=2"}, "option --version takes no value"},
    {"ReplayOfAMissingFile", {"--replay", "missing.keys"}, "--replay: cannot read \"missing.keys\": No such file or directory"},
    {"ReplayOfABadFile", {"--replay=bad.keys"}, "--replay: \"bad.keys\": line 2: item \"200:nokey\": unknown key name \"nokey\""},
};

// WithParamInterface adds GetParam to a fixture that already has a test base, keeping the files
// and Parse from above.
class WindowBadOptionsTest : public WindowOptionsTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(WindowBadOptionsTest, AreRefusedWithAMessageNamingTheFault) {
    // The files' names stand for their paths, quoted as messages quote them.
    std::string expected = GetParam().Message;
    for (const std::string file : {"missing.keys", "bad.keys"}) {
        const std::string named = "\"" + file + "\"";
        // The quotes are part of what is sought, and Quoted puts them back around the path,
        // escaped as the parser would write it.
        if (const auto at = expected.find(named); at != std::string::npos) expected.replace(at, named.size(), Quoted(Path(file)));
    }
    EXPECT_EQ(Parse(GetParam().Args).Error, expected);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowBadOptionsTest, ::testing::ValuesIn(BadCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
