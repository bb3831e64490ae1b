// SPDX-License-Identifier: MIT
// zubzab-sim as a program: bad command lines are refused before anything
// runs, and a good one ends the way its last line says.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/rgb_picture.h"
#include "hosts/headless/headless_run.h"
#include "support/png_reader.h"
#include "support/sim.h"

namespace {

namespace fs = std::filesystem;

using SimTest = SimRun;

// A command line that must be refused. Named is searched for as a plain substring of standard
// error, so it can be just the bad item or a longer part of the message.
struct BadCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Named;  // the bad item, as the message must name it
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.Name; }

// One of each kind of output, so that a refusal that came after opening files would leave
// something behind for the test to find. The cases on repeated options and shared files also count
// on the names here, such as "100:shot" and --trace.
const std::vector<std::string> Outputs = {"--shot", "100:shot", "--sound-log", "sound.txt", "--wav", "run.wav",
                                          "--text-log", "text.txt", "--trace", "trace.txt"};

// The outputs go in front, so the case's own arguments end the command line. With({"--shot"})
// therefore leaves --shot with nothing after it, instead of letting it take the next option as its
// value.
std::vector<std::string> With(std::vector<std::string> args) {
    args.insert(args.begin(), Outputs.begin(), Outputs.end());
    return args;
}

// Must stay below Outputs: both are initialized at run time in the order of definition, and With
// reads Outputs. Cases that test an output of their own don't use With, because its --trace would
// make theirs a repeat and bring a different message. The WAV limit follows from 48 samples a
// millisecond of 2 bytes each: 44739243 ms need 4294967328 bytes, more than a 32-bit size can
// state, while 44739242 ms need 4294967232 and leave room for the header.
const BadCase BadCases[] = {
    {"UnknownKeyName", With({"--keys", "100:a,500:foo"}), "foo"},
    {"TimeNotANumber", With({"--keys", "12x:esc"}), "12x"},
    {"ItemWithoutKey", With({"--keys", "500"}), "500"},
    {"UntilNotANumber", With({"--until", "soon"}), "soon"},
    {"ShotWithoutAFile", With({"--shot", "500:"}), "500:"},
    {"ShotWithoutATime", With({"--shot", "picture"}), "picture"},
    {"ShotTimeNotANumber", With({"--shot", "later:pic"}), "later"},
    {"OptionWithoutItsValue", With({"--shot"}), "--shot"},
    {"UnknownOption", With({"--frobnicate", "3"}), "--frobnicate"},
    {"StrayArgument", With({"esc"}), "esc"},
    {"WarpOutOfRange", With({"--warp", "11"}), "11"},
    {"WarpZero", With({"--warp", "0"}), "0"},
    {"WarpBeyondEveryPack", With({"--warp", "100"}), "\"100\" is not a number from 1 to 99"},
    {"UnreadableKeysFile", With({"--keys-file", "missing-keys.txt"}), "missing-keys.txt"},
    {"ShotInAMissingDirectory", With({"--shot", "5:no-such-dir/pic"}), "no-such-dir"},
    {"UntilTooLarge", With({"--until", "99999999999999999999"}), "\"99999999999999999999\" is too large"},
    {"KeyTimeTooLarge", With({"--keys", "1000000000000001:esc"}), "\"1000000000000001\" is too large"},
    {"KeyTimeJustPastTheLimit", With({"--keys", "1000000000001:esc"}), "\"1000000000001\" is too large"},
    {"UntilJustPastTheLimit", With({"--until", "1000000000001"}), "\"1000000000001\" is too large"},
    {"WavLongerThanAWavHolds", With({"--until", "44739243"}), "a WAV file holds at most 44739242 ms of sound"},
    {"OutputIsADirectory", {"--shot", "100:shot", "--sound-log", "sound.txt", "--trace", "."}, "\".\" is a directory"},
    {"OutputInAMissingDirectory", {"--shot", "100:shot", "--trace", "trace.txt", "--wav", "no-such-dir/x.wav"}, "there is no directory \"no-such-dir\""},
    {"TwoOutputsOneFile", {"--text-log", "text.txt", "--trace", "text.txt"}, "both write \"text.txt\""},
    {"AShotAndALogOneFile", {"--shot", "100:shot", "--trace", "shot.txt"}, "both write \"shot.txt\""},
    {"OneFileByTwoNames", {"--sound-log", "sound.txt", "--trace", "./sound.txt"}, "--trace \"./sound.txt\" and --sound-log \"sound.txt\" both"},
    // One value each, as zubzab takes them: a second would silently win.
    {"UntilTwice", With({"--until", "100", "--until", "200"}), "--until is given twice"},
    {"WarpTwice", With({"--warp=2", "--warp", "3"}), "--warp is given twice"},
    {"AnOutputTwice", With({"--trace", "other.txt"}), "--trace is given twice"},
    {"TwoShotsOneFile", With({"--shot", "200:shot"}), "--shot \"100:shot\" and --shot \"200:shot\" both write"},
};

class SimBadInputTest : public SimTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SimBadInputTest, RefusedWithStatus2ANamedItemAndNoFile) {
    const SimResult result = Sim(GetParam().Args);
    EXPECT_EQ(result.Status, 2) << result.Err;
    EXPECT_NE(result.Err.find(GetParam().Named), std::string::npos) << result.Err;
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(Files().empty()) << "left behind: " << Files().front();
}

INSTANTIATE_TEST_SUITE_P(Sim, SimBadInputTest, ::testing::ValuesIn(BadCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// The other side of the bounds above: a value just at each is taken, and
// the run goes as a run does.
TEST_F(SimTest, EveryBoundOfTheCommandLineTakesTheValueAtIt) {
    // Each case pairs a value at its bound with something that ends the run early, so none plays
    // for long. The latest --until comes with an esc at 100 ms, and the key at the latest time
    // with an --until of 5000.
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string LastLine;
    } cases[] = {
        {"the longest WAV", {"--until", "44739242", "--wav", "run.wav"}, "waiting for a key with none left at 0 ms"},
        {"the latest --until", {"--until", "1000000000000", "--keys", "100:esc"}, "program ended with status 0 at 100 ms"},
        {"a key at the latest time", {"--keys", "1000000000000:esc", "--until", "5000"}, "--until reached at 5000 ms"},
        {"the first level", {"--warp", "1", "--keys", "100:x,1000:x", "--until", "3000"}, "--until reached at 3000 ms"},
        {"the last of the ten levels", {"--warp", "10", "--keys", "100:x,1000:x", "--until", "3000"},
         "--until reached at 3000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const SimResult result = Sim(c.Args);
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_TRUE(result.LastErrLine.starts_with("zubzab-sim: " + c.LastLine)) << result.LastErrLine;
    }
    // The run stopped at 0 ms waiting for a key, so the file is the 44-byte header without a
    // sample, although --until allowed almost 4 GiB of sound.
    EXPECT_EQ(fs::file_size(dir_ / "run.wav"), 44u);
}

// A key file of the most bytes a key file may hold is read; a byte more
// is refused before anything runs.
TEST_F(SimTest, AKeysFileOfTheMostBytesIsTakenAndAByteMoreIsNot) {
    // Both passes use the same file name; opening the stream truncates the file, so each starts
    // from the short comment again before it is extended.
    for (const std::size_t size : {MaxKeyFileBytes, MaxKeyFileBytes + 1}) {
        SCOPED_TRACE(size);
        {
            // One comment line, sparse on the disk.
            std::ofstream(dir_ / "big.keys", std::ios::binary) << "# nothing but this";
        }
        // Growing the file fills it with zero bytes and adds no newline, so the whole of it
        // remains one comment line. The stream has to be closed first, or its buffered text might
        // not be on disk yet.
        fs::resize_file(dir_ / "big.keys", size);
        const SimResult result = Sim({"--keys-file", "big.keys", "--trace", "trace.txt"});
        if (size == MaxKeyFileBytes) {
            EXPECT_EQ(result.Status, 0) << result.Err;
            EXPECT_EQ(result.LastErrLine, "zubzab-sim: waiting for a key with none left at 0 ms");
        } else {
            EXPECT_EQ(result.Status, 2);
            EXPECT_NE(result.LastErrLine.find("\"big.keys\" is larger than 64 MiB"), std::string::npos) << result.LastErrLine;
        }
        // Removing a file that isn't there returns false and does not throw, so this also works
        // after the refused pass.
        fs::remove(dir_ / "trace.txt");
    }
}

TEST_F(SimTest, ABadItemInAKeysFileIsNamedWithItsLine) {
    std::ofstream(dir_ / "keys.txt") << "# the first key\n100:space  # go\n200:esc, 300:nope\n";
    const SimResult result = Sim({"--keys-file", "keys.txt", "--sound-log", "sound.txt"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find("line 3"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("nope"), std::string::npos) << result.Err;
    EXPECT_EQ(Files(), std::vector<std::string>{"keys.txt"});
}

// The device never reaches an end and reports no length to check beforehand, so the limit must be
// applied while reading.
TEST_F(SimTest, AnEndlessKeysFileIsRefusedAtItsLimit) {
    const SimResult result = Sim({"--keys-file", "/dev/zero", "--trace", "trace.txt"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.LastErrLine.find("\"/dev/zero\" is larger than 64 MiB"), std::string::npos) << result.LastErrLine;
    EXPECT_TRUE(Files().empty());
}

// However many files and scripts bring them, the keys a run takes are
// bounded, and so is their memory.
TEST_F(SimTest, TheKeysOfAllScriptsTogetherAreBounded) {
    std::string many;
    for (int i = 0; i < 600'000; ++i) many += "1:a\n";
    std::ofstream(dir_ / "many.keys") << many;
    const SimResult result = Sim({"--keys-file", "many.keys", "--keys-file", "many.keys", "--trace", "trace.txt"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.LastErrLine.find("\"many.keys\": line 400001: item \"1:a\" is one too many: at most 1000000 keys in all"),
              std::string::npos)
        << result.LastErrLine;
    EXPECT_EQ(Files(), std::vector<std::string>{"many.keys"});
}

// What a message shows of a bad item: a short piece, every control
// character escaped, whatever the item holds.
TEST_F(SimTest, ABadItemIsQuotedShortAndWithoutControlCharacters) {
    // Some literals are split in two because a hex escape takes every hex digit that follows:
    // "\x9b" "2J" in one piece would read the 2 as part of the escape. The NUL case passes its
    // length, 7, since a plain C string would end at the NUL. A long item is cut to 60 characters
    // and an ellipsis, while a printable letter such as the accented one is shown unchanged.
    const struct {
        const char* Name;
        std::string Contents;
        std::string Shown;  // what the message must hold
    } cases[] = {
        {"a ten-megabyte line", std::string(10'000'000, 'x'), "\"" + std::string(60, 'x') + "\xE2\x80\xA6\""},
        {"a terminal escape", "100:\x1b[31mred\x1b]0;title\x07", "unknown key name \"\\x1B[31mred\\x1B]0;title\\x07\""},
        {"NUL bytes", std::string("100:a\0b", 7), "\"a\\x00b\""},
        {"bytes that are no UTF-8", "100:\xff\xc3", "\"\\xFF\\xC3\""},
        {"a C1 control in UTF-8", "100:\xc2\x9b" "2J", "\"\\xC2\\x9B" "2J\""},
        {"a letter beyond ASCII", "100:\xc3\xa9", "unknown key name \"\xc3\xa9\""},
        {"a right-to-left override", "100:\xe2\x80\xae" "evil", "unknown key name \"\\u202Eevil\""},
        {"a zero-width space", "100:\xe2\x80\x8b" "a", "unknown key name \"\\u200Ba\""},
        {"a byte order mark after the start", "100:x\n\xef\xbb\xbf" "200:y", "item \"\\uFEFF200:y\""},
    };
    for (const auto& c : cases) {
        std::ofstream(dir_ / "keys.txt", std::ios::binary) << c.Contents;
        const SimResult result = Sim({"--keys-file", "keys.txt"});
        EXPECT_EQ(result.Status, 2) << c.Name;
        // Only the first 300 bytes are printed on failure, so a message that did repeat the
        // ten-megabyte line would not flood the test's output.
        EXPECT_NE(result.Err.find(c.Shown), std::string::npos) << c.Name << ": " << result.Err.substr(0, 300);
        EXPECT_LT(result.Err.size(), 400u) << c.Name;
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // count as below 0x20. Such bytes are allowed, as the ellipsis and the accented letter
        // need them, and so is the newline that ends a message.
        const auto raw = std::find_if(result.Err.begin(), result.Err.end(), [](char ch) {
            const auto byte = static_cast<unsigned char>(ch);
            return (byte < 0x20 && byte != '\n') || byte == 0x7F;
        });
        EXPECT_EQ(raw, result.Err.end()) << c.Name << ": a raw control character reached the message";
    }
}

// GNU style: the name and the version alone on the first line; the help
// names both options. Neither runs the game nor writes a file.
TEST_F(SimTest, HelpAndVersionAreShownOnStandardOutputWithStatus0) {
    const SimResult version = Sim({"--version"});
    EXPECT_EQ(version.Status, 0) << version.Err;
    EXPECT_EQ(version.Out, "zubzab-sim 1.0\n");
    EXPECT_EQ(version.Err, "");
    const SimResult help = Sim({"--help"});
    EXPECT_EQ(help.Status, 0) << help.Err;
    for (const char* option : {"--help", "--version"}) EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    // An option that takes no value is refused when given one, rather than the value being
    // ignored.
    EXPECT_EQ(Sim({"--version=2"}).Status, 2);
}

TEST_F(SimTest, ARunEndsWithTheProgramAndSaysSoLast) {
    const SimResult result = Sim({"--keys", "1000:esc", "--shot", "500:intro", "--text-log", "text.txt",
                                  "--sound-log", "sound.txt", "--wav", "run.wav"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.LastErrLine, "zubzab-sim: program ended with status 0 at 1000 ms");
    const std::string intro = ReadFile(Path("intro.txt"));
    // A shot writes a text file beside its picture; the text has 25 rows, each ended by a newline.
    EXPECT_EQ(std::count(intro.begin(), intro.end(), '\n'), 25);
    EXPECT_NE(intro.find("Press a key to begin the game!"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "intro.png"));
    EXPECT_NE(ReadFile(Path("text.txt")).find("ZubZab version 1.0\n"), std::string::npos);
    // The sound lasts exactly as long as the run: 1000 ms of 48 samples at 2 bytes each, after the
    // 44-byte header, make 96044 bytes.
    EXPECT_EQ(fs::file_size(dir_ / "run.wav"), 44u + 1000u * 48 * 2);
}

// The shot's file, inflated and unfiltered, is the frame the game drew at
// that time, pixel for pixel, in far fewer bytes than the pixels.
TEST_F(SimTest, AShotReadsBackToTheFramesPixels) {
    const SimResult result = Sim({"--keys", "100:space", "--shot", "2000:title", "--until", "2100"});
    ASSERT_EQ(result.Status, 0) << result.Err;

    std::vector<ScheduledKey> keys;
    ASSERT_EQ(ParseKeyItems("100:space", keys), std::nullopt);
    // The same key and end time as in the command line above, run inside the test, so the two
    // games should draw the same frame at 2000 ms.
    HeadlessRun run(HeadlessSettings{.Keys = keys, .UntilMs = 2100});
    RgbPicture drawn;
    // Registered before Run, which then plays the game and calls it at that time. The picture is
    // made inside the callback and kept in drawn, so the frame itself isn't needed afterwards.
    run.AtTime(2000, [&](const Frame& frame) { drawn = RgbPictureOf(frame, true); });
    run.Run();

    const std::string file = ReadFile(Path("title.png"));
    std::string fault;
    const auto png = ReadPng(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), fault);
    // ASSERT rather than EXPECT, because the lines below dereference the result.
    ASSERT_TRUE(png) << fault;
    const auto shot = PixelsOf(*png, fault);
    ASSERT_TRUE(shot) << fault;
    EXPECT_EQ(shot->Width, drawn.Width);
    EXPECT_EQ(shot->Height, drawn.Height);
    // Compared as a bool so that a failure prints one sentence and not the contents of both pixel
    // buffers.
    EXPECT_TRUE(shot->Rgb == drawn.Rgb) << "the shot's pixels are not the frame's";
    // Requires the file to be smaller than a twentieth of the raw pixel bytes.
    EXPECT_LT(file.size() * 20, drawn.Rgb.size()) << file.size() << " bytes for a frame";
}

// Running out of keys is a normal end with status 0: the run stops at the time it began to wait
// instead of idling on.
TEST_F(SimTest, ARunWaitingForAKeyWithNoneLeftSaysSo) {
    const SimResult result = Sim({"--keys", ""});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.LastErrLine, "zubzab-sim: waiting for a key with none left at 0 ms");
}

TEST_F(SimTest, TheSameCommandLineGivesTheSameFiles) {
    const std::vector<std::string> args = {"--keys", "300:space,700:left,900:esc,2000:esc", "--until", "5000",
                                           "--shot", "800:s", "--sound-log", "sound.txt", "--wav", "run.wav",
                                           "--text-log", "text.txt", "--trace", "trace.txt"};
    const SimResult first = Sim(args);
    // The first run's files are read into memory before the second run, which writes to the same
    // names.
    std::vector<std::string> contents;
    for (const char* file : {"s.png", "s.txt", "sound.txt", "run.wav", "text.txt", "trace.txt"}) {
        contents.push_back(ReadFile(Path(file)));
    }
    const SimResult second = Sim(args);
    EXPECT_EQ(first.LastErrLine, second.LastErrLine);
    std::size_t i = 0;
    // The names must be in the same order as in the loop above, since i pairs each file with its
    // earlier contents by position.
    for (const char* file : {"s.png", "s.txt", "sound.txt", "run.wav", "text.txt", "trace.txt"}) {
        EXPECT_EQ(ReadFile(Path(file)), contents[i++]) << file;
    }
}

}  // namespace

