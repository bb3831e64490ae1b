// SPDX-License-Identifier: MIT
// Level packs: what a pack's text parses into, every error of a bad one
// with its line and column, the bounds, and the SHA-256 that names a pack.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/assets/level_pack.h"
#include "services/assets/sha256.h"
#include "services/builtin_assets.h"

namespace {

// Parses the text and renders each error with LevelPackErrorText, keeping the parser's order, so
// tests can compare whole lists of messages. The pack itself is dropped, and a text that parses
// cleanly gives an empty list.
std::vector<std::string> ErrorsOf(const std::string& text) {
    std::vector<std::string> errors;
    for (const LevelPackError& error : ParseLevelPack(text).Errors) errors.push_back(LevelPackErrorText(error));
    return errors;
}

// The line is joined as it is, with nothing put between the copies, so a caller that wants
// separate lines must end it with its own newline.
std::string Repeated(const std::string& line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += line;
    return text;
}

}  // namespace

// Each digest is compared as lowercase hexadecimal. The million-byte case runs through many
// blocks, where an error in carrying state from one block to the next would show.
TEST(Sha256, KnownVectors) {
    const struct {
        std::string Text;
        const char* Digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // 55, 56 and 64 bytes: the length's last place in one block, the
        // first that needs a second, and a whole block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // A failure prints the length and not the text, since the longest case would put a million
    // characters in the log.
    for (const auto& c : cases) EXPECT_EQ(Sha256Hex(c.Text), c.Digest) << c.Text.size() << " bytes";
}

TEST(LevelPack, AnExampleParsesIntoItsOperations) {
    const std::string text =
        "# comments run to the end of the line\n"
        "pack \"Hatches\"   # the name\n"
        "level\n"
        "CutGoalGap 160\r\n"
        "SetFillStyle BkSlashFill 2\n"
        "SetLineStyle SolidLn 0 NormWidth\n"
        "\tBar 6 70 -40 90\n"
        "OutTextXY centre 30 \"Z#B \\\"q\\\\\"\n"
        "Obstacle 70 61 237 62 left\n"
        "level\n"
        "SetTextStyle 0 0 10\n";
    const ParsedLevelPack parsed = ParseLevelPack(text);
    // The message after << is evaluated only when the assertion fails, so front() is not called on
    // an empty list. The assertion also has to come before the next line, which dereferences Pack.
    ASSERT_TRUE(parsed.Errors.empty()) << LevelPackErrorText(parsed.Errors.front());
    const LevelPack& pack = *parsed.Pack;
    EXPECT_EQ(pack.Name, "Hatches");
    // The digest is of the text as given, comments and carriage return included, so two packs with
    // the same operations but different comments have different names.
    EXPECT_EQ(pack.Sha256, Sha256Hex(text));
    ASSERT_EQ(pack.Levels.size(), 2u);
    EXPECT_EQ(pack.Levels[0].Line, 3);
    const std::vector<LevelOperation>& ops = pack.Levels[0].Operations;
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].Word, LevelWord::CutGoalGap);
    EXPECT_EQ(ops[0].Numbers[0], 160);
    // Names are stored as their numbers: BkSlashFill becomes 5, its place counting from 0 in the
    // list of fill patterns that the error test below spells out. In the same way NormWidth
    // becomes 1 on the next line.
    EXPECT_EQ(ops[1].Numbers[0], 5);
    EXPECT_EQ(ops[2].Numbers[2], 1);
    EXPECT_EQ(ops[3].Word, LevelWord::Bar);
    EXPECT_EQ(ops[3].Numbers[2], -40);
    EXPECT_EQ(ops[3].Line, 7);
    // The word centre stands in the place of the x argument and sets a flag; y keeps its index, so
    // 30 is still Numbers[1].
    EXPECT_TRUE(ops[4].Centred);
    EXPECT_EQ(ops[4].Numbers[1], 30);
    EXPECT_EQ(ops[4].Text, "Z#B \"q\\");
    EXPECT_EQ(ops[5].Word, LevelWord::Obstacle);
    // The heading is stored as a fifth number, left as 1. Comparing the whole range also fails if
    // Numbers holds more or fewer than five values.
    EXPECT_EQ((std::vector<int>(ops[5].Numbers.begin(), ops[5].Numbers.end())), (std::vector<int>{70, 61, 237, 62, 1}));
    ASSERT_EQ(pack.Levels[1].Operations.size(), 1u);
    EXPECT_EQ(pack.Levels[1].Operations[0].Numbers[2], 10);
}

TEST(LevelPack, TheBuiltInPackHoldsTheTenLevels) {
    const LevelPack* pack = &BuiltInLevelPack();
    // The data the compiler wrote out is its text, parsed.
    const ParsedLevelPack parsed = ParseLevelPack(BuiltInLevelPackText());
    ASSERT_TRUE(parsed.Pack);
    EXPECT_TRUE(*pack == *parsed.Pack);
    EXPECT_EQ(pack->Name, "ZubZab");
    ASSERT_EQ(pack->Levels.size(), 10u);
    // Level 8's ladder, written out: five bars, each framed.
    int bars = 0;
    // Adds 1 for each operation that is a Bar. Levels is indexed from 0, so level 8 is at index 7.
    for (const LevelOperation& op : pack->Levels[7].Operations) bars += op.Word == LevelWord::Bar;
    EXPECT_EQ(bars, 6);  // and the channel
}

// Each bad line gives its own error, at its column, and nothing is played.
TEST(LevelPack, EveryErrorIsNamedAtItsLineAndColumn) {
    const std::string text =
        "pack \"Errors\"\n"                           // 1
        "level\n"                                     // 2
        "SetColor 1\n"                                // 3
        "Bar 1 2 3\n"                                 // 4
        "Line 1 2 3 4 5\n"                            // 5
        "Circle 1 2 -3\n"                             // 6
        "SetColor 4\n"                                // 7
        "CutGoalGap 1001\n"                           // 8
        "CutGoalGap 12x\n"                            // 9
        "SetFillStyle UserFill 2\n"                   // 10
        "SetTextStyle DefaultFont VertDir 4\n"        // 11
        "SetTextStyle DefaultFont HorizDir 11\n"      // 12
        "OutTextXY centre 10 \"caf\xc3\xa9\"\n"       // 13
        "OutTextXY 1 2 \"open\n"                      // 14
        "OutTextXY 1 2 3\n"                           // 15
        "setcolor 1\n"                                // 16
        "Frobnicate\n"                                // 17
        "Obstacle 70 61 237 62 up\n"                  // 18
        "level 2\n"                                   // 19
        "pack \"Again\"\n"                            // 20
        "SetLineStyle SolidLn 0 2\n";                 // 21
    const std::vector<std::string> expected = {
        "line 4, column 1: Bar takes 4 numbers, found 3",
        "line 5, column 14: Line takes 4 numbers, found 5",
        "line 6, column 12: Circle: expected a radius from 0 to 1000, found \"-3\"",
        "line 7, column 10: SetColor: expected a colour from 0 to 3, found \"4\"",
        "line 8, column 12: CutGoalGap: expected a number from -1000 to 1000, found \"1001\"",
        "line 9, column 12: CutGoalGap: expected a number from -1000 to 1000, found \"12x\"",
        "line 10, column 14: SetFillStyle: expected a fill pattern: EmptyFill, SolidFill, LineFill, LtSlashFill, "
        "SlashFill, BkSlashFill, LtBkSlashFill, HatchFill, XHatchFill, InterleaveFill, WideDotFill or CloseDotFill "
        "(or 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), found \"UserFill\"",
        "line 11, column 26: SetTextStyle: expected a direction: HorizDir (or 0), found \"VertDir\"",
        "line 12, column 35: SetTextStyle: expected a size from 1 to 10, found \"11\"",
        "line 13, column 21: OutTextXY: a text holds the characters from ' ' to '~' only, found \"\\xc3\"",
        "line 14, column 15: the text has no closing quote",
        "line 15, column 15: OutTextXY: expected a text in double quotes, found \"3\"",
        "line 16, column 1: unknown word \"setcolor\"; expected an operation, level or pack (did you mean SetColor?)",
        "line 17, column 1: unknown word \"Frobnicate\"; expected an operation, level or pack",
        "line 18, column 23: Obstacle: expected a heading: right or left (or 0, 1), found \"up\"",
        "line 19, column 7: level takes nothing, found \"2\"",
        "line 20, column 1: the pack is named already, on line 1",
        "line 21, column 24: SetLineStyle: expected a thickness: NormWidth or ThickWidth (or 1, 3), found \"2\"",
    };
    const ParsedLevelPack parsed = ParseLevelPack(text);
    EXPECT_FALSE(parsed.Pack);
    EXPECT_EQ(ErrorsOf(text), expected);
}

// What is missing from the pack as a whole has no line to point at, so those messages carry no
// position. A misplaced or malformed line gives its own error alone: pack A without quotes, for
// instance, is not reported a second time as a pack without a name.
TEST(LevelPack, APackNeedsANameAndALevel) {
    const struct {
        std::string Text;
        std::vector<std::string> Errors;
    } cases[] = {
        {"", {"the pack has no name: it starts with a line such as pack \"My levels\"",
              "the pack has no level: each level starts with a line level"}},
        {"pack \"A\"\n", {"the pack has no level: each level starts with a line level"}},
        {"level\nCutGoalGap 1\n", {"the pack has no name: it starts with a line such as pack \"My levels\""}},
        {"pack \"A\"\nCutGoalGap 1\nlevel\n",
         {"line 2, column 1: CutGoalGap before the first level: each level starts with a line level"}},
        {"level\npack \"A\"\n", {"line 2, column 1: the pack's name comes before its first level"}},
        {"pack \"\"\nlevel\n", {"line 1, column 6: the pack's name is empty"}},
        {"pack A\nlevel\n", {"line 1, column 6: expected a text in double quotes, found \"A\""}},
        {"pack \"A\" \"B\"\nlevel\n", {"line 1, column 1: pack takes a name in double quotes, found 2 words"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorsOf(c.Text), c.Errors) << c.Text;
}

// Each bound: the pack at it parses, one beyond it is refused.
TEST(LevelPack, EveryBoundHoldsAtItsEdge) {
    const std::string head = "pack \"" + std::string(40, 'N') + "\"\n";
    // The name line takes 6 + 40 + 2 = 48 bytes and "level\n" another 6. The cases at and beyond
    // the file's size bound below subtract this 54, so a change to head must change it there too.
    ASSERT_EQ(head.size() + 6, 54u);
    // 2 obstacles, 249 + 248 gaps and 1 text make exactly 500 operations, with the gap at both
    // ends of its range and the text at 80 characters.
    const std::string level = "level\n" + Repeated("Obstacle 70 61 237 62 right\n", 2) +
                              Repeated("CutGoalGap -1000\n", 249) + Repeated("CutGoalGap 1000\n", 248) +
                              "OutTextXY -1000 1000 \"" + std::string(80, 'W') + "\"\n";
    // 99 levels of 500 operations would not fit in a file: the first level
    // holds the most operations, the others make the most levels.
    // The second level takes every argument's edges.
    const std::string edges = "level\nSetColor 0\nSetColor 3\nSetTextStyle SansSerifFont HorizDir 1\n"
                              "SetTextStyle SmallFont HorizDir 10\nCircle -1000 1000 0\nCircle 1000 -1000 1000\n"
                              "OutTextXY centre 1 \"\"\n";
    // 1 + 1 + 97 levels make the 99 allowed.
    const std::string atBounds = head + level + edges + Repeated("level\nCutGoalGap 160\n", 97);
    ASSERT_LE(atBounds.size(), level_pack::MaxFileBytes);
    const ParsedLevelPack parsed = ParseLevelPack(atBounds);
    ASSERT_TRUE(parsed.Errors.empty()) << LevelPackErrorText(parsed.Errors.front());
    EXPECT_EQ(parsed.Pack->Levels.size(), 99u);
    EXPECT_EQ(parsed.Pack->Levels[0].Operations.size(), 500u);
    // Fills the file to exactly MaxFileBytes with one long comment that has no newline at its end.
    // It also shows that a level without operations is valid.
    EXPECT_EQ(ParseLevelPack(head + "level\n" + std::string(level_pack::MaxFileBytes - 54, '#')).Errors.size(), 0u);

    const struct {
        std::string Text;
        std::string Error;
    } beyond[] = {
        {"pack \"" + std::string(41, 'N') + "\"\nlevel\n", "line 1, column 6: the pack's name has 41 characters, at most 40"},
        {head + Repeated("level\n", 100), "line 101, column 1: a pack holds at most 99 levels"},
        {head + "level\n" + Repeated("CutGoalGap 1\n", 501),
         "line 503, column 1: a level has at most 500 operations; this one began on line 2"},
        {head + "level\n" + Repeated("Obstacle 70 61 237 62 right\n", 3), "line 5, column 1: a level has at most 2 obstacles"},
        {head + "level\nOutTextXY 1 1 \"" + std::string(81, 'W') + "\"\n",
         "line 3, column 15: OutTextXY: the text has 81 characters, at most 80"},
        {head + "level\nCutGoalGap -1001\n", "line 3, column 12: CutGoalGap: expected a number from -1000 to 1000, found \"-1001\""},
        {head + "level\nSetColor -1\n", "line 3, column 10: SetColor: expected a colour from 0 to 3, found \"-1\""},
        {head + "level\nSetTextStyle SmallFont HorizDir 0\n",
         "line 3, column 33: SetTextStyle: expected a size from 1 to 10, found \"0\""},
        {head + "level\nCircle 1 1 1001\n", "line 3, column 12: Circle: expected a radius from 0 to 1000, found \"1001\""},
        {head + "level\nCircle 1 1 -1\n", "line 3, column 12: Circle: expected a radius from 0 to 1000, found \"-1\""},
        {head + "level\n" + std::string(level_pack::MaxFileBytes - 54 + 1, '#'),
         "the file has 262145 bytes, more than a pack may have (262144)"},
    };
    for (const auto& c : beyond) {
        const std::vector<std::string> errors = ErrorsOf(c.Text);
        ASSERT_FALSE(errors.empty()) << c.Error;
        EXPECT_EQ(errors.front(), c.Error);
        // One step too far must give one error only, without others following from it.
        EXPECT_EQ(errors.size(), 1u) << errors.back();
    }
}

// Noise gives a bounded list of errors, the rest counted, and no pack.
TEST(LevelPack, NoiseGivesABoundedListOfErrors) {
    std::string noise;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < 200000; ++i) {
        // A linear congruential generator with a fixed seed, so each run tests the same bytes; the
        // unsigned arithmetic wraps by definition. The top byte is taken because the low bits of
        // such a generator repeat after short periods. 200000 bytes stay below the file's size
        // bound, so the noise is really parsed and not refused for its length.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    const ParsedLevelPack parsed = ParseLevelPack(noise);
    EXPECT_FALSE(parsed.Pack);
    // The one entry beyond the limit is the closing line that counts the rest.
    ASSERT_EQ(parsed.Errors.size(), level_pack::MaxErrorsListed + 1);
    EXPECT_TRUE(parsed.Errors.back().Message.starts_with("and ")) << parsed.Errors.back().Message;
    for (const LevelPackError& error : parsed.Errors) {
        // The noise holds control bytes and bytes above 0x7E, and messages quote what they found,
        // so this checks that such bytes are escaped before they reach a terminal or log.
        for (const char c : LevelPackErrorText(error)) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << LevelPackErrorText(error);
    }
    // Ten megabytes give the size error alone, with nothing reported about the content.
    EXPECT_EQ(ErrorsOf(std::string(10 * 1024 * 1024, 'x')),
              std::vector<std::string>{"the file has 10485760 bytes, more than a pack may have (262144)"});
}
