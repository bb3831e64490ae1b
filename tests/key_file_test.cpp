// SPDX-License-Identifier: MIT
// Key scripts as files: the Pause key among the names, key files written
// and read back, and the messages for files that cannot be used.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/quoted.h"
#include "hosts/common/key_names.h"
#include "hosts/common/key_script.h"

namespace {

namespace fs = std::filesystem;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The message
// dereferences the error only when the check fails, and then there is one.
std::vector<ScheduledKey> Parsed(std::string_view script) {
    std::vector<ScheduledKey> keys;
    const auto error = ParseKeyItems(script, keys);
    EXPECT_FALSE(error.has_value()) << *error;
    return keys;
}

// The key stroke keeps its default value, so that comparing whole entries also shows that a parsed
// pause carries no stroke.
ScheduledKey PauseAt(std::uint64_t ms) { return ScheduledKey{.TimeMs = ms, .Pause = true}; }

TEST(KeyScript, PauseIsTheNameOfThePauseKeyAndPIsStillTheLetter) {
    // The word is accepted in either case, while a single character keeps its case: p and P are
    // two different strokes.
    EXPECT_EQ(Parsed("100:pause,200:PAUSE,300:p,400:P"),
              (std::vector<ScheduledKey>{PauseAt(100), PauseAt(200), {300, *PrintableKey('p')}, {400, *PrintableKey('P')}}));
}

// Every key stroke that a keyboard or a script can make, by its name.
std::vector<KeyStroke> EveryNamedStroke() {
    // Some of these share a character code: Tab and Ctrl-I both have 9, Ctrl-C and Ctrl-Break both
    // 3. Only the scan code tells them apart, so their names must differ too.
    std::vector<KeyStroke> strokes;
    for (int c = 32; c <= 126; ++c) strokes.push_back(*PrintableKey(static_cast<char>(c)));
    for (int f = 1; f <= 12; ++f) strokes.push_back(*FunctionKey(f));
    for (char c = 'a'; c <= 'z'; ++c) strokes.push_back(*CtrlLetterKey(c));
    for (const KeyStroke key : {EscKey, EnterKey, BackspaceKey, TabKey, LeftKey, RightKey, UpKey, DownKey, CtrlBreakKey,
                                ExtendedKey(ScanHome), ExtendedKey(ScanEnd), ExtendedKey(ScanPgUp),
                                ExtendedKey(ScanPgDn), ExtendedKey(ScanIns), ExtendedKey(ScanDel)}) {
        strokes.push_back(key);
    }
    return strokes;
}

TEST(KeyScript, EveryKeyHasANameThatReadsBackAsIt) {
    for (const KeyStroke key : EveryNamedStroke()) {
        const auto name = KeyName(key);
        ASSERT_TRUE(name.has_value()) << int(key.Char) << "/" << int(key.Scan);
        // Going from stroke to name and back also proves that no two different strokes in the list
        // share a name.
        EXPECT_EQ(KeyByName(*name), key) << *name;
    }
    // Space and comma are spelled out because both separate the items of a script.
    EXPECT_EQ(KeyName(*PrintableKey(' ')), "space");
    EXPECT_EQ(KeyName(*PrintableKey(',')), "comma");
    EXPECT_EQ(KeyName(CtrlBreakKey), "ctrl-break");
    EXPECT_EQ(KeyName(*CtrlLetterKey('C')), "ctrl-c");
    EXPECT_EQ(KeyName(TabKey), "tab") << "not ctrl-i, which has another scan code";
    // Combinations that belong to no key, such as a letter without its scan code, or Ctrl-C's
    // character with the scan code of Esc. Matching only one half of a stroke would wrongly give
    // them a name.
    for (const KeyStroke key : {KeyStroke{'a', 0}, KeyStroke{0, 99}, KeyStroke{200, 5}, KeyStroke{3, 1}}) {
        EXPECT_FALSE(KeyName(key).has_value()) << int(key.Char) << "/" << int(key.Scan);
    }
}

TEST(KeyScript, AKeyFileReadsBackAsTheKeysItWasWrittenFrom) {
    std::vector<ScheduledKey> keys;
    std::uint64_t t = 0;
    // Strokes 0 to 2 get 0 ms, strokes 3 to 5 get 1 ms and so on, so the file must also preserve
    // the order of keys at the same time.
    for (const KeyStroke key : EveryNamedStroke()) keys.push_back({t++ / 3, key});  // three at a time, in order
    keys.push_back(PauseAt(t));
    // A # standing where a key name belongs must be read as the key and not as the start of a
    // comment.
    keys.push_back({t, *PrintableKey('#')});
    const std::string text = KeyFileText("what this is", keys, "how it ended");

    EXPECT_TRUE(text.starts_with("# what this is\n")) << text;
    EXPECT_TRUE(text.ends_with("\n# how it ended\n")) << text;
    // The first four strokes are space, !, the double quote and #. Three of them fall at 0 ms and
    // the fourth at 1 ms.
    EXPECT_NE(text.find("\n0:space\n0:!\n0:\"\n1:#\n"), std::string::npos) << "one item a line";
    std::vector<ScheduledKey> reread;
    const auto error = ParseKeyFile(text, reread);
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_EQ(reread, keys);
}

TEST(KeyScript, AKeyWithoutANameIsWrittenAsACommentThatSaysSo) {
    const std::vector<ScheduledKey> keys = {{10, *PrintableKey('a')}, {20, KeyStroke{0, 99}}, {30, *PrintableKey('b')}};
    const std::string text = KeyFileText("keys", keys);
    EXPECT_NE(text.find("# at 20 ms a key with no name: code 0, scan code 99\n"), std::string::npos) << text;
    std::vector<ScheduledKey> reread;
    ASSERT_FALSE(ParseKeyFile(text, reread).has_value());
    // The nameless key is lost on reading back, but its comment line does not disturb the keys
    // around it.
    EXPECT_EQ(reread, (std::vector<ScheduledKey>{keys[0], keys[2]}));
}

// A key file saved by an editor that ends its lines with CR LF reads as the
// same file with LF alone: the CR is a blank, before a comment or a pack
// line's end too.
TEST(KeyScript, LinesEndedWithCrLfReadAsLinesEndedWithLf) {
    const std::string digest(64, 'b');
    const struct {
        const char* Name;
        std::string Lf;
    } cases[] = {
        {"items", "100:x\n200:esc 300:left\n"},
        {"comments", "# a recording\n100:x # the x\n#\n200:#\n"},
        {"the pack line", "# heading\n# pack \"Hatches\" sha256 " + digest + "\n100:x\n"},
        {"no line end at the end", "100:x\n200:y"},
        {"empty lines", "\n\n100:x\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string crLf;
        for (const char ch : c.Lf) crLf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        std::vector<ScheduledKey> want;
        std::optional<RecordedPack> wantPack;
        ASSERT_EQ(ParseKeyFile(c.Lf, want, &wantPack), std::nullopt);
        std::vector<ScheduledKey> got;
        std::optional<RecordedPack> gotPack;
        EXPECT_EQ(ParseKeyFile(crLf, got, &gotPack), std::nullopt);
        EXPECT_EQ(got, want);
        EXPECT_EQ(gotPack, wantPack);
        EXPECT_FALSE(want.empty());
    }
}

// The latest time a script may name is one that a steady clock in
// nanoseconds can still wait for, with a century of uptime on top.
TEST(KeyScript, TheLatestTimeIsTakenAndAWindowsClockCanWaitForIt) {
    // The limit itself is still accepted, and one millisecond more is refused.
    EXPECT_EQ(ParseMs(std::to_string(LatestMs)), LatestMs);
    EXPECT_FALSE(ParseMs(std::to_string(LatestMs + 1)));
    EXPECT_EQ(WhyNotMs(std::to_string(LatestMs + 1)), "is too large (at most " + std::to_string(LatestMs) + " ms)");
    using namespace std::chrono;
    // What is left of the clock's range after the time it has already counted. The century is
    // taken off this before the comparison.
    const auto room = steady_clock::duration::max() - steady_clock::now().time_since_epoch();
    const auto century = duration_cast<milliseconds>(years(100));
    EXPECT_LT(LatestMs, static_cast<std::uint64_t>((duration_cast<milliseconds>(room) - century).count()));
}

// The keys of several scripts count together against the bound.
TEST(KeyScript, NoMoreThanTheMostKeysInAll) {
    // Starts two short of the bound. "2:a" fills one place, so in each script after it the first
    // item would still fit and the second would not.
    std::vector<ScheduledKey> keys(MaxScriptKeys - 2, ScheduledKey{1, EscKey});
    EXPECT_FALSE(ParseKeyItems("2:a", keys));
    // Turns the absence of an error into an empty text, so an unexpected success fails the
    // comparison instead of dereferencing nothing.
    EXPECT_EQ(ParseKeyFile("3:b\n4:c\n", keys).value_or(""),
              "line 2: item \"4:c\" is one too many: at most " + std::to_string(MaxScriptKeys) + " keys in all");
    EXPECT_EQ(ParseKeyItems("3:b,4:c", keys).value_or(""),
              "item \"4:c\" is one too many: at most " + std::to_string(MaxScriptKeys) + " keys in all");
    // Of the later items none remains: a refused script also takes back the valid item that came
    // before the one too many.
    EXPECT_EQ(keys.size(), MaxScriptKeys - 1);
    EXPECT_LE(sizeof(ScheduledKey), 16u) << "the memory of the most keys stays at 16 MB";
}

class KeyFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("zubzab_key_file_" + std::to_string(::getpid()));
        // Clears whatever an earlier process with the same id may have left. A directory that does
        // not exist is no error here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps line ends as they are given. The temporary stream closes at the end of its
    // statement, so the file is complete before its path is returned.
    std::string Write(const std::string& name, const std::string& contents) const {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    fs::path dir_;
};

TEST_F(KeyFileOnDisk, ReadsItsKeysOrSaysWhatIsWrongNamingTheFile) {
    std::vector<ScheduledKey> keys{{1, EscKey}};
    EXPECT_FALSE(ReadKeyFile(Write("good.keys", "# a comment\n100:x 200:pause\n300:y\n"), keys).has_value());
    EXPECT_EQ(keys, (std::vector<ScheduledKey>{{1, EscKey}, {100, *PrintableKey('x')}, PauseAt(200), {300, *PrintableKey('y')}}));
    // A byte order mark that an editor put at the start is no item; one
    // anywhere else is part of the item it stands in.
    std::vector<ScheduledKey> marked;
    EXPECT_FALSE(ReadKeyFile(Write("marked.keys", "\xEF\xBB\xBF" "100:x\n"), marked).has_value());
    EXPECT_EQ(marked, (std::vector<ScheduledKey>{{100, *PrintableKey('x')}}));
    EXPECT_FALSE(ReadKeyFile(Write("marked-only.keys", "\xEF\xBB\xBF"), marked).has_value());

    const std::string bad = Write("bad.keys", "100:x\n200:nokey\n");
    struct Case {
        std::string Path, Message;
    };
    const std::string missing = (dir_ / "missing.keys").string();
    for (const Case& c : {Case{bad, Quoted(bad) + ": line 2: item \"200:nokey\": unknown key name \"nokey\""},
                          Case{Write("marked-twice.keys", "\xEF\xBB\xBF\xEF\xBB\xBF" "100:x\n"),
                               Quoted((dir_ / "marked-twice.keys").string()) +
                                   ": line 1: item \"\\uFEFF100:x\": the time \"\\uFEFF100\" is not a number"},
                          Case{missing, "cannot read " + Quoted(missing) + ": No such file or directory"},
                          Case{dir_.string(), "cannot read " + Quoted(dir_.string()) + ": it is a directory"}}) {
        const auto before = keys;
        const auto error = ReadKeyFile(c.Path, keys);
        ASSERT_TRUE(error.has_value()) << c.Path;
        EXPECT_EQ(*error, c.Message);
        EXPECT_EQ(keys, before) << "a refused file adds nothing";
    }
}

}  // namespace

// A recording made with a pack names it in a line of its own, which reads
// back as the same pack, whatever its name holds; without a pack the file
// is as it always was.
TEST(KeyFilePack, ThePackLineReadsBackAsItsPack) {
    const std::vector<ScheduledKey> keys = {{.TimeMs = 100, .Key = {'x', 0x2D}}, {.TimeMs = 900, .Key = {27, 1}}};
    const std::string digest(64, 'a');
    for (const std::string name : {"Hatches", "with \"quotes\" and \\ too", "#"}) {
        const std::optional<RecordedPack> pack = RecordedPack{name, digest};
        const std::string text = KeyFileText("heading", keys, "end", pack);
        std::vector<ScheduledKey> read;
        std::optional<RecordedPack> named;
        ASSERT_EQ(ParseKeyFile(text, read, &named), std::nullopt) << text;
        EXPECT_EQ(read, keys);
        EXPECT_EQ(named, pack) << text;
    }
    const std::string plain = KeyFileText("heading", keys, "end");
    EXPECT_EQ(plain.find("# pack"), std::string::npos);
    std::vector<ScheduledKey> read;
    std::optional<RecordedPack> named = RecordedPack{"left over", digest};
    ASSERT_EQ(ParseKeyFile(plain, read, &named), std::nullopt);
    EXPECT_EQ(named, std::nullopt);
}

// A recording of a game that starts past level 1 says where, in a line of
// its own after the heading, which reads back as that level; readers of
// keys alone skip it, and a damaged line is refused with its line number.
TEST(KeyFileFirstLevel, TheLineReadsBackAsItsLevel) {
    const std::vector<ScheduledKey> keys = {{.TimeMs = 100, .Key = {'x', 0x2D}}};
    const std::string plain = KeyFileText("heading", keys, "end");
    for (const int level : {1, 2, 10, 99}) {
        const std::string text = StartingAtLevel(plain, level);
        EXPECT_EQ(text.find("# from level") == std::string::npos, level == 1) << text;
        int read = 0;
        ASSERT_EQ(RecordedFirstLevel(text, read), std::nullopt) << text;
        EXPECT_EQ(read, level);
        std::vector<ScheduledKey> parsed;
        ASSERT_EQ(ParseKeyFile(text, parsed), std::nullopt) << text;
        EXPECT_EQ(parsed, keys);
    }
    EXPECT_EQ(StartingAtLevel(plain, 3).substr(0, 30), "# heading\n# from level 3 (zubz");
}

TEST(KeyFileFirstLevel, ADamagedOrSecondLineIsRefused) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    for (const Case& c : {
             Case{"# h\n# from level \n", "line 2: the line that says where the game starts is damaged; it reads # from level N"},
             Case{"# from level 0\n", "line 1: the line that says where the game starts is damaged; it reads # from level N"},
             Case{"# from level 3x\n", "line 1: the line that says where the game starts is damaged; it reads # from level N"},
             Case{"# from level 12345\n", "line 1: the line that says where the game starts is damaged; it reads # from level N"},
             Case{"# from level 2\n100:x\n# from level 2\n", "line 3: a second line that says where the game starts"},
         }) {
        int level = 7;
        const auto error = RecordedFirstLevel(c.Text, level);
        ASSERT_TRUE(error.has_value()) << c.Text;
        EXPECT_EQ(*error, c.Message);
        EXPECT_EQ(level, 7) << "a refused file sets no level";
    }
    int level = 0;
    ASSERT_EQ(RecordedFirstLevel("# from level 4\r\n100:x\r\n", level), std::nullopt);
    EXPECT_EQ(level, 4) << "a file with CR LF line ends";
}
