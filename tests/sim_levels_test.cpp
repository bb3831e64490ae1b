// SPDX-License-Identifier: MIT
// zubzab-sim --levels: a player's pack plays as the ten do, a bad one is
// refused with every error and nothing runs, and a recording plays only
// with the pack it was made with.

#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "services/assets/level_pack.h"
#include "services/assets/sha256.h"
#include "support/sim.h"

namespace {

const std::string Fixtures = std::string(ZUBZAB_SOURCE_DIR) + "/tests/fixtures/";

// The built-in pack's text, and the lines of its level `number`.
std::string BuiltInText() {
    std::ifstream in(std::string(ZUBZAB_SOURCE_DIR) + "/assets/zubzab.pack");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string LevelOf(const std::string& pack, int number) {
    std::size_t at = 0;
    for (int i = 0; i < number; ++i) at = pack.find("\nlevel\n", at + 1);
    const std::size_t end = pack.find("\nlevel\n", at + 1);
    return pack.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

class SimLevelsTest : public SimRun {
protected:
    void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
};

}  // namespace

// A pack of the ten's last level alone: cleared, it is the pack's last, so
// the win screen follows, as after level 10 of the ten.
TEST_F(SimLevelsTest, APacksLastLevelClearedShowsTheWinScreen) {
    Write("one.pack", "pack \"Last\"\n" + LevelOf(BuiltInText(), 10));
    const SimResult ten = Sim({"--warp", "10", "--keys-file", Fixtures + "clear-level-10.keys", "--shot", "10000:ten",
                               "--until", "10001"});
    ASSERT_EQ(ten.Status, 0) << ten.Err;
    // The fixture names no pack: it is played through --keys, its items.
    std::string keys;
    for (const std::string& line : ReadLines(Fixtures + "clear-level-10.keys")) {
        if (!line.starts_with("#")) keys += (keys.empty() ? "" : ",") + line;
    }
    const SimResult one = Sim({"--levels", "one.pack", "--keys", keys, "--shot", "10000:one", "--until", "10001"});
    ASSERT_EQ(one.Status, 0) << one.Err;
    EXPECT_EQ(ReadFile(Path("one.txt")), ReadFile(Path("ten.txt")));
}

// Each level of the ten, given as a pack of its own, draws the same screen.
TEST_F(SimLevelsTest, TheTenLevelsAsPacksDrawTheSame) {
    const std::string text = BuiltInText();
    for (int level = 1; level <= 10; ++level) {
        Write("l.pack", "pack \"One\"\n" + LevelOf(text, level));
        const std::string at = std::to_string(level);
        ASSERT_EQ(Sim({"--warp", at, "--keys", "100:x,1000:x", "--shot", "1930:ten" + at, "--until", "1931"}).Status, 0);
        const SimResult one = Sim({"--levels", "l.pack", "--keys", "100:x,1000:x", "--shot", "1930:one" + at, "--until", "1931"});
        ASSERT_EQ(one.Status, 0) << one.Err;
        EXPECT_EQ(ReadFile(Path("one" + at + ".txt")), ReadFile(Path("ten" + at + ".txt"))) << "level " << level;
    }
}

TEST_F(SimLevelsTest, ABadPackIsRefusedWithEveryErrorAndNothingRuns) {
    Write("bad.pack", "pack \"Bad\"\nlevel\nBar 1 2 3\nCircle 1 2\nSetColor 9\n");
    const SimResult run = Sim({"--levels", "bad.pack", "--keys", "100:x", "--trace", "trace.txt"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err,
              "zubzab-sim: --levels \"bad.pack\": line 3, column 1: Bar takes 4 numbers, found 3\n"
              "zubzab-sim: --levels \"bad.pack\": line 4, column 1: Circle takes 3 numbers, found 2\n"
              "zubzab-sim: --levels \"bad.pack\": line 5, column 10: SetColor: expected a colour from 0 to 3, found \"9\"\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"bad.pack"});
    const SimResult missing = Sim({"--levels", "none.pack"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_NE(missing.Err.find("--levels \"none.pack\": cannot read \"none.pack\""), std::string::npos) << missing.Err;
    Write("big.pack", std::string(300 * 1024, '#'));
    const SimResult big = Sim({"--levels", "big.pack"});
    EXPECT_EQ(big.Status, 2);
    EXPECT_NE(big.Err.find("is larger than 256 KiB, the most a level pack may hold"), std::string::npos) << big.Err;
    // A pack of the most bytes a pack may have is read and played; a byte
    // more is refused.
    const std::string small = "pack \"Most\"\nlevel\nCutGoalGap 160\n";
    Write("most.pack", small + std::string(256 * 1024 - small.size(), '#'));
    const SimResult most = Sim({"--levels", "most.pack", "--keys", "100:x", "--until", "500"});
    EXPECT_EQ(most.Status, 0) << most.Err;
    Write("beyond.pack", small + std::string(256 * 1024 + 1 - small.size(), '#'));
    const SimResult beyond = Sim({"--levels", "beyond.pack", "--keys", "100:x", "--until", "500"});
    EXPECT_EQ(beyond.Status, 2);
    EXPECT_NE(beyond.Err.find("is larger than 256 KiB, the most a level pack may hold"), std::string::npos) << beyond.Err;
}

TEST_F(SimLevelsTest, WarpIsWithinThePack) {
    Write("two.pack", "pack \"Two\"\nlevel\nCutGoalGap 160\nlevel\nCutGoalGap 60\n");
    EXPECT_EQ(Sim({"--levels", "two.pack", "--warp", "2", "--keys", "100:x", "--until", "500"}).Status, 0);
    const SimResult beyond = Sim({"--levels", "two.pack", "--warp", "3", "--keys", "100:x"});
    EXPECT_EQ(beyond.Status, 2);
    EXPECT_NE(beyond.Err.find("--warp: the level \"3\" is not a number from 1 to 2, the levels of --levels \"two.pack\""),
              std::string::npos)
        << beyond.Err;
}

// A recording names its pack; it plays with that pack only, and says
// which one it needs.
TEST_F(SimLevelsTest, ARecordingPlaysOnlyWithItsPack) {
    const std::string two = "pack \"Two \\\"x\\\"\"\nlevel\nCutGoalGap 160\nlevel\nCutGoalGap 60\n";
    const std::string other = "pack \"Other\"\nlevel\nCutGoalGap 100\n";
    Write("two.pack", two);
    Write("other.pack", other);
    const std::string sha = Sha256Hex(two);
    Write("two.keys", "# ZubZab: the keys of a game\n# pack \"Two \\\"x\\\"\" sha256 " + sha + "\n100:x\n");
    Write("ten.keys", "# ZubZab: the keys of a game\n100:x\n");
    Write("damaged.keys", "# ZubZab\n# pack \"Two\" sha256 12\n100:x\n");
    const std::string needs = "the level pack \"Two \\\"x\\\"\" (SHA-256 " + sha + ")";
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Said;
    } cases[] = {
        {{"--levels", "two.pack", "--keys-file", "two.keys"}, 0, "--until reached"},
        {{"--keys-file", "ten.keys"}, 0, "--until reached"},
        {{"--levels", std::string(ZUBZAB_SOURCE_DIR) + "/assets/zubzab.pack", "--keys-file", "ten.keys"}, 0, "--until reached"},
        {{"--keys-file", "two.keys"}, 2, "--keys-file \"two.keys\": it was recorded with " + needs + ": give that pack with --levels FILE"},
        {{"--levels", "other.pack", "--keys-file", "two.keys"}, 2,
         "it was recorded with " + needs + ", not with the level pack \"Other\" (SHA-256 " + Sha256Hex(other) + ")"},
        {{"--levels", "two.pack", "--keys-file", "ten.keys"}, 2,
         "--keys-file \"ten.keys\": it was recorded with the ten built-in levels, not with " + needs + ": leave out --levels"},
        {{"--levels", "two.pack", "--keys-file", "damaged.keys"}, 2, "line 2: the line that names a level pack is damaged"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--until", "500"});
        const SimResult run = Sim(args);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
    }
}

namespace {

// The heaviest pack the bounds allow, as far as a file holds it: 99
// levels, each filling the whole screen and writing 80 wide glyphs at
// size 10 over it; its first level has 500 operations, discs of the
// largest radius among them.
std::string HeaviestPack() {
    std::string text = "pack \"" + std::string(40, 'H') + "\"\n";
    const std::string screenFill = "SetFillStyle XHatchFill 3\nFloodFill 160 100 2\n";
    const std::string wide = "SetTextStyle DefaultFont HorizDir 10\nOutTextXY -1000 30 \"" + std::string(80, 'W') +
                             "\"\nOutTextXY centre 100 \"" + std::string(80, 'M') + "\"\nSetTextStyle SmallFont HorizDir 4\n";
    const std::string tail = "CutGoalGap 160\nObstacle 70 -1000 1000 0 left\nObstacle 199 1000 -1000 -1000 right\n";
    text += "level\n" + screenFill + wide + tail;
    for (int i = 0; i < 500 - 11; ++i) text += i % 2 ? "Circle 160 100 1000\n" : "Bar -1000 -1000 1000 1000\n";
    for (int level = 2; level <= 99; ++level) text += "level\n" + screenFill + wide + tail;
    return text;
}

}  // namespace

// Bad or heavy packs are harmless: each gets a clear message, or parses and
// draws within the bounds, under the fuzz target's checks.
TEST(LevelPackHarm, EveryKindOfBadPackIsRefusedOrDrawnWhole) {
    std::string noise;
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    const std::string cases[] = {
        HeaviestPack(),
        std::string(10 * 1024 * 1024, 'W'),
        "pack \"N\"\n" + noise,
        noise,
        "pack \"Fill\"\nlevel\nSetColor 0\nFloodFill 0 0 3\nFloodFill 319 199 0\n",
    };
    for (const std::string& text : cases) {
        const auto problem = FuzzLevelPack(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        EXPECT_FALSE(problem) << *problem;
    }
    EXPECT_TRUE(ParseLevelPack(HeaviestPack()).Pack) << "the heaviest pack is within the bounds";
}

// The heaviest pack plays from its first level and from its last.
TEST_F(SimLevelsTest, TheHeaviestPackPlays) {
    Write("heavy.pack", HeaviestPack());
    for (const char* warp : {"1", "99"}) {
        const SimResult run = Sim({"--levels", "heavy.pack", "--warp", warp, "--keys", "100:x,1000:x,5000:left",
                                   "--until", "20000", "--trace", std::string("trace-") + warp});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.LastErrLine, "zubzab-sim: --until reached at 20000 ms") << run.Err;
        EXPECT_FALSE(ReadFile(Path(std::string("trace-") + warp)).empty());
    }
}
