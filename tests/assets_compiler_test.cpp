// SPDX-License-Identifier: MIT
// The asset compiler: a mistake in a source stops the build with the file,
// the line and what is wrong, and leaves no output behind; its output is
// written without harm to what its path names.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/quoted.h"

namespace {

namespace fs = std::filesystem;

// Runs the asset compiler as a separate process through the shell and judges it by its exit
// status, its text on standard error and the files it leaves. The fixture loads the real sources
// into memory, and the tests put copies of them, often with one spoiled, into a scratch directory
// before a run. Most tests go through Compile or CompileInto, which lay down the sources
// themselves; those using RunCompiler or a command of their own arrange the files first. The order
// of these names is the order of the source arguments, and one test picks an argument by its
// position.
const char* const SourceNames[] = {"cga-driver.txt", "font-8x8.txt", "font-sans.txt", "font-litt.txt", "zubzab.pack"};

// A file that cannot be opened reads as an empty string, not as an error. SetUp uses that to
// detect a missing source, and the fifo test to wait for a status file that is not there yet.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, before any compiler run that reads it. Earlier content is replaced.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Line `number` of `text` replaced; the line must exist.
std::string WithLine(const std::string& text, int number, const std::string& replacement) {
    std::istringstream in(text);
    std::string out, line;
    for (int n = 1; std::getline(in, line); ++n) out += (n == number ? replacement : line) + "\n";
    return out;
}

// The number of the first line equal to `wanted`, 0 if none.
int LineOf(const std::string& text, const std::string& wanted) {
    // The whole line must match, leading and inner spaces included. Where a line occurs several
    // times, as a row of glyph cells may, the first one counts. Numbers start at 1, which leaves 0
    // free for "none".
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line == wanted) return n;
    return 0;
}

// Each test gets a fresh fixture, with the sources read anew. The strings in sources_ are the
// unspoiled originals that every spoiled copy is made from and compared with, so a test must not
// change them.
class AssetCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        compiler_ = ZUBZAB_ASSETC_PATH;
        ASSERT_TRUE(fs::exists(compiler_)) << compiler_;
        // The process number keeps test processes running at the same time out of each other's
        // files. Tests within one process use the same path one after another, which works because
        // TearDown empties it in between.
        dir_ = fs::temp_directory_path() / ("assetc-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        for (const char* name : SourceNames) {
            sources_[name] = ReadFile(fs::path(ZUBZAB_SOURCE_DIR) / "assets" / name);
            // An unreadable source ends the set-up here, and googletest then skips the test body
            // but still calls TearDown.
            ASSERT_FALSE(sources_[name].empty()) << name;
        }
    }
    // Links and fifos made by a test are removed as they are, without being followed or opened.
    void TearDown() override { fs::remove_all(dir_); }

    // Status is the exit status of the shell command, or -1 if the shell did not exit normally.
    // Wrote says only that something exists at the output path after the run, so it proves a write
    // only if nothing was there before.
    struct Run {
        int Status = 0;
        std::string Errors;
        bool Wrote = false;
    };

    // Runs the compiler on the real sources, but for `name` given as `text`.
    Run Compile(const std::string& name, const std::string& text) {
        // A test may compile many times in one directory; without this, the output of an earlier
        // run would make Wrote true for a run that failed.
        fs::remove(dir_ / "out.cpp");
        return CompileInto(dir_ / "out.cpp", name, text);
    }

    // The same into `out`, after the shell commands `before`.
    Run CompileInto(const fs::path& out, const std::string& name = "", const std::string& text = "",
                    const std::string& before = "") {
        // `before` runs in the same shell as the compiler, so limits and signal settings made
        // there are inherited by it. The quotes keep a path with spaces in one piece.
        std::string command = before + " '" + compiler_.string() + "' '" + out.string() + "'";
        for (const char* source : SourceNames) {
            // Every source is written again for each run, which undoes what the run before had
            // spoiled. With the default empty `name` no source matches, and all five are the real
            // ones.
            WriteFile(dir_ / source, source == name ? text : sources_[source]);
            command += " '" + (dir_ / source).string() + "'";
        }
        command += " 2>'" + (dir_ / "errors.txt").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir_ / "errors.txt"), fs::exists(out)};
    }

    // The compiler with `args`, its messages in errors.txt.
    Run RunCompiler(const std::vector<std::string>& args) const {
        // Writes no sources: the caller must have put them in place. Wrote stays false whatever
        // happens, so callers look at the output file themselves.
        std::string command = "'" + compiler_.string() + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " 2>'" + (dir_ / "errors.txt").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir_ / "errors.txt"), false};
    }

    // The names in the scratch directory other than the sources.
    std::vector<std::string> OtherFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name != "errors.txt" && std::find(std::begin(SourceNames), std::end(SourceNames), name) == std::end(SourceNames)) {
                names.push_back(name);
            }
        }
        // A directory is listed in no particular order; sorting lets the tests compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path compiler_, dir_;
    std::map<std::string, std::string> sources_;
};

// The baseline for the tests that spoil something: the LITT text handed over is the real one, so
// nothing differs from the sources in the tree. A successful run must also be silent.
TEST_F(AssetCompilerTest, TheRealSourcesCompile) {
    const Run run = Compile("font-litt.txt", sources_["font-litt.txt"]);
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_TRUE(run.Wrote);
    EXPECT_EQ(run.Errors, "");
}

// A source saved by an editor that marks its UTF-8 compiles as it is.
TEST_F(AssetCompilerTest, ASourceWithAByteOrderMarkCompiles) {
    // One source at a time carries the three bytes of the mark, so a failure tells which reader
    // did not accept it.
    for (const char* name : SourceNames) {
        const Run run = Compile(name, "\xEF\xBB\xBF" + sources_[name]);
        EXPECT_EQ(run.Status, 0) << name << ": " << run.Errors;
        EXPECT_EQ(run.Errors, "") << name;
    }
}

TEST_F(AssetCompilerTest, MistakesNameTheFileAndLine) {
    struct Mistake {
        const char* File;
        const char* Line;         // the line of the real source to spoil ...
        const char* Replacement;  // ... and what it becomes
        const char* Message;      // part of the message expected
    };
    // Line must be spelled exactly as in the real source, spacing included. The messages about a
    // repeated name, number or cell height contain the line numbers 17, 18 and 19 of the LITT
    // source, so moving its heading lines means changing these rows too. Raw bytes in a
    // Replacement are expected back as visible escapes: the byte 0x80 comes out as the four
    // characters \x80.
    const Mistake mistakes[] = {
        {"font-litt.txt", "  0,1 0,5", "  0,1 0,x", "expected a point 'x,y', found \"0,x\""},
        {"font-litt.txt", "  0,1 0,5", "  0,1 0,11", "lies outside the grid"},
        {"font-litt.txt", "char ! 2", "char ! 0", "advance 0 is out of range"},
        {"font-litt.txt", "char \" 4", "char ! 4", "'!' (33) is already defined on line"},
        {"font-litt.txt", "number 2", "number 9", "font number 9 is out of range"},
        {"font-litt.txt", "cell-height 11", "height 11", "unknown keyword \"height\""},
        {"font-sans.txt", "  circle 15,17 13,13", "  circle 15,17 13", "expected a pair 'a,b'"},
        {"font-sans.txt", "  arc 15,17 13,13 45 315", "  arc 15,17 13,13 45", "expected 'arc CX,CY RX,RY FROM TO"},
        {"font-sans.txt", "  arc 15,17 13,13 45 315", "  arc 15,17 13,13 45 315 0", "segment count 0 is out of range"},
        {"font-8x8.txt", "char A", "char AB", "expected a character"},
        {"font-8x8.txt", "..###...", "..###..", "expected 8 cells of '#' and '.'"},
        {"font-8x8.txt", "..###...", "..###..x", "expected 8 cells of '#' and '.'"},
        {"cga-driver.txt", "  3  white          FF FF FF", "  3  white          FF FF GG",
         "expected a two-digit hex colour component, found \"GG\""},
        {"cga-driver.txt", "  3  white          FF FF FF", "  2  white          FF FF FF", "expected colour 3"},
        {"cga-driver.txt", "mode 1 CGAC1 320x200", "mode 2 CGAC1 320x200", "expected mode 1"},
        {"cga-driver.txt", "number 1", "numero 1", "unknown keyword \"numero\""},
        // What the loader would refuse, or the game could not use.
        {"font-litt.txt", "font LITT", "font LI\x80T", "the name \"LI\\x80T\" holds a character outside"},
        {"font-litt.txt", "font LITT", "font LI\x01T", "holds a character outside the printable ones"},
        {"cga-driver.txt", "mode 1 CGAC1 320x200", "mode 1 CGA\x7f 320x200", "holds a character outside"},
        {"font-litt.txt", "cell-height 11", "font LOTT", "the font's name is already given on line 17"},
        {"font-litt.txt", "cap-height 7", "number 3", "the font number is already given on line 18"},
        {"font-litt.txt", "baseline 7", "cell-height 12", "the cell height is already given on line 19"},
        {"cga-driver.txt", "  3  white          FF FF FF", "  3  white          FF FF -1",
         "expected a two-digit hex colour component, found \"-1\""},
        {"cga-driver.txt", "  3  white          FF FF FF", "  3  white          FF +f FF",
         "expected a two-digit hex colour component, found \"+f\""},
        {"cga-driver.txt", "mode 1 CGAC1 320x200", "mode 1 CGAC1 300x200",
         "the game draws in mode 1, which must be 320x200 with 4 colours; this one is 300x200 with 4"},
        {"cga-driver.txt", "number 1", "number 2", "driver number 2 is not 1, the driver the game selects"},
        {"font-litt.txt", "char ! 2", "char ! +2", "expected an advance (a whole number), found \"+2\""},
    };
    for (const Mistake& m : mistakes) {
        const std::string& real = sources_[m.File];
        const int number = LineOf(real, m.Line);
        ASSERT_GT(number, 0) << m.File << " has no line \"" << m.Line << "\"";
        const Run run = Compile(m.File, WithLine(real, number, m.Replacement));
        // The spoiled line keeps its place, so its number in the original is also the one the
        // message must give.
        const std::string where = (dir_ / m.File).string() + ":" + std::to_string(number) + ": error: ";
        EXPECT_EQ(run.Status, 1) << m.Replacement;
        EXPECT_FALSE(run.Wrote) << m.Replacement;
        EXPECT_NE(run.Errors.find(where), std::string::npos) << run.Errors << "wanted: " << where;
        EXPECT_NE(run.Errors.find(m.Message), std::string::npos) << run.Errors << "wanted: " << m.Message;
    }
}

// Lines `first`..`last` of `text` left out.
std::string WithoutLines(const std::string& text, int first, int last) {
    // Both ends are left out too, and the lines after `last` move up. A range that starts below a
    // given line leaves that line's number as it was.
    std::istringstream in(text);
    std::string out, line;
    for (int n = 1; std::getline(in, line); ++n)
        if (n < first || n > last) out += line + "\n";
    return out;
}

TEST_F(AssetCompilerTest, ADriverWithoutTheGamesModeIsRefused) {
    const std::string& real = sources_["cga-driver.txt"];
    const int mode1 = LineOf(real, "mode 1 CGAC1 320x200");
    const int magenta = LineOf(real, "  2  light magenta  FF 55 FF");
    const int white = LineOf(real, "  3  white          FF FF FF");
    // The mode line is followed by its colours 0 to 3, at +1 to +4. Checking that magenta and
    // white are at +3 and +4 makes sure that cutting this range removes just those two, leaving
    // the mode with 2 colours.
    ASSERT_TRUE(mode1 > 0 && magenta == mode1 + 3 && white == mode1 + 4);
    const struct {
        std::string Source;
        int Line;
        const char* Message;
    } cases[] = {
        {real.substr(0, real.find("mode 1 CGAC1")), 0, "the driver has no mode 1, the one the game draws in"},
        {WithoutLines(real, magenta, white), mode1, "which must be 320x200 with 4 colours; this one is 320x200 with 2"},
    };
    for (const auto& c : cases) {
        const Run run = Compile("cga-driver.txt", c.Source);
        EXPECT_EQ(run.Status, 1) << c.Message;
        EXPECT_FALSE(run.Wrote) << c.Message;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
        if (c.Line > 0) {
            EXPECT_NE(run.Errors.find("cga-driver.txt:" + std::to_string(c.Line) + ": error"), std::string::npos) << run.Errors;
        }
    }
}

// The LITT file receives the whole SANS text, so two sources that are each valid alone both claim
// number 3.
TEST_F(AssetCompilerTest, TwoFontsOfOneNumberAreRefused) {
    // LITT under SANS's number would take SANS's place when registered.
    const Run run = Compile("font-litt.txt", sources_["font-sans.txt"]);
    EXPECT_EQ(run.Status, 1);
    EXPECT_FALSE(run.Wrote);
    EXPECT_NE(run.Errors.find("font number 3 is already"), std::string::npos) << run.Errors;
}

TEST_F(AssetCompilerTest, AMissingCharacterIsNamed) {
    // Drop LITT's '~' and its one stroke, the last lines of the file.
    const std::string& real = sources_["font-litt.txt"];
    // The last occurrence is the definition itself, even if the same text stood earlier in the
    // file. 126 in the message is the character code of '~'.
    const std::string cut = real.substr(0, real.rfind("char ~"));
    const Run run = Compile("font-litt.txt", cut);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Errors.find("character '~' (126) is missing"), std::string::npos) << run.Errors;
}

TEST_F(AssetCompilerTest, AFailedWriteLeavesTheOldOutputAndNothingBesideIt) {
    const std::string old = "// the output of the build before\n";
    // The test calls CompileInto and not Compile, which would delete this old output first.
    // Ignoring XFSZ in the shell makes a write past the limit return an error to the compiler
    // instead of killing it, and 16 blocks of 512 bytes come to 8 KiB.
    WriteFile(dir_ / "out.cpp", old);
    // Writes beyond a few kilobytes fail, as on a full disk.
    const Run run = CompileInto(dir_ / "out.cpp", "", "", "trap '' XFSZ; ulimit -f 16;");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Errors.find("out.cpp\" cannot be written"), std::string::npos) << run.Errors;
    EXPECT_EQ(ReadFile(dir_ / "out.cpp"), old);
    // Any partial or temporary file left in the directory would show up here as a second name.
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"out.cpp"});
}

TEST_F(AssetCompilerTest, ALinkAsTheOutputStaysALink) {
    WriteFile(dir_ / "generated.cpp", "old\n");
    // The target is relative and so resolves beside the link. Moving a finished file onto out.cpp
    // would replace the link by a plain file; the output has to reach generated.cpp through it.
    fs::create_symlink("generated.cpp", dir_ / "out.cpp");
    const Run run = CompileInto(dir_ / "out.cpp");
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_TRUE(fs::is_symlink(dir_ / "out.cpp"));
    EXPECT_TRUE(ReadFile(dir_ / "generated.cpp").starts_with("// Generated by assetc"));
    EXPECT_EQ(OtherFiles(), (std::vector<std::string>{"generated.cpp", "out.cpp"}));
}

TEST_F(AssetCompilerTest, AFifoAsTheOutputIsWrittenAndStaysAFifo) {
    const fs::path fifo = dir_ / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Without O_NONBLOCK this open would wait for a writer that has not been started yet. Having
    // the reader open first also means the compiler finds one when it opens the fifo.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The compiler runs in the background, while the test reads.
    const std::string command = "'" + compiler_.string() + "' '" + fifo.string() + "' " + [&] {
        std::string sources;
        for (const char* source : SourceNames) {
            WriteFile(dir_ / source, sources_[source]);
            sources += " '" + (dir_ / source).string() + "'";
        }
        return sources;
    }() + " 2>'" + (dir_ / "errors.txt").string() + "'; echo $? >'" + (dir_ / "status").string() + "'";
    // The subshell goes to the background, so system returns at once and 0 says only that it was
    // started. The compiler's own result arrives later in the status file.
    ASSERT_EQ(std::system(("(" + command + ") &").c_str()), 0);
    std::string received;
    const auto take = [&] {
        const std::size_t before = received.size();
        char buffer[4096];
        // The loop ends on 0, when no writer has the fifo open, and on -1, when a writer has it
        // open but nothing is waiting. Neither tells whether the compiler is done, which is why
        // the status file decides that.
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(got));
        return received.size() > before;
    };
    // The shell creates the status file before echo fills it, so the test is for content, not for
    // existence.
    const auto finished = [&] { return !ReadFile(dir_ / "status").empty(); };
    // Until the shell has written the status, which on a busy machine may
    // be a while after the compiler has gone.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!finished() && std::chrono::steady_clock::now() < giveUp) {
        pollfd ready{reader, POLLIN, 0};
        ::poll(&ready, 1, 5);
        // Once the writer has gone, poll no longer waits.
        if (!take()) ::usleep(5000);
    }
    // Takes what arrived between the last read and the appearance of the status.
    take();
    ::close(reader);
    // The newline comes from echo. If the 30 seconds ran out, the file is missing or empty and the
    // comparison fails here.
    EXPECT_EQ(ReadFile(dir_ / "status"), "0\n") << ReadFile(dir_ / "errors.txt");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(received.starts_with("// Generated by assetc")) << received.substr(0, 80);
    EXPECT_NE(received.find("BuiltInLittFont"), std::string::npos);
}

TEST_F(AssetCompilerTest, AnOutputInAMissingDirectoryIsRefusedFirst) {
    // The LITT source is spoiled as well, so the message about the directory has to come even
    // though the sources could not have compiled.
    const Run run = CompileInto(dir_ / "no-such-dir" / "out.cpp", "font-litt.txt", "not a font");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Errors.find("there is no directory"), std::string::npos) << run.Errors;
}

// What a source holds and what it is called reach the terminal escaped
// and short, whatever they are.
TEST_F(AssetCompilerTest, OutsideTextIsQuotedShortAndEscaped) {
    const std::string& real = sources_["font-litt.txt"];
    const int number = LineOf(real, "cell-height 11");
    // The second word is split into two literals because a hex escape takes every hex digit that
    // follows: "\xaeeht" would swallow the first e. Its three bytes are U+202E, which reverses the
    // direction of text. Of the ten million letters, 60 are shown, followed by an ellipsis.
    const struct {
        std::string Word;
        std::string Shown;
    } cases[] = {
        {"\x1b]0;title\x07\x1b[31m", "unknown keyword \"\\x1B]0;title\\x07\\x1B[31m\""},
        {"evil\xe2\x80\xae" "eht", "unknown keyword \"evil\\u202Eeht\""},
        {std::string(10'000'000, 'w'), "unknown keyword \"" + std::string(60, 'w') + "\xE2\x80\xA6\""},
    };
    for (const auto& c : cases) {
        const Run run = Compile("font-litt.txt", WithLine(real, number, c.Word + " 11"));
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Errors.find(c.Shown), std::string::npos) << run.Errors.substr(0, 300);
        // The limit covers the whole message, the path of the scratch directory included.
        EXPECT_LT(run.Errors.size(), 400u);
    }
    // A file name with a terminal's escape in it, at the head of the message.
    const fs::path odd = dir_ / "font\x1b[2J\xe2\x80\xae.txt";
    WriteFile(odd, "not a font\n");
    std::vector<std::string> args = {(dir_ / "out.cpp").string()};
    // args[0] is the output, so the sources start at 1 and LITT, the fourth name, is args[4]. The
    // other files are still there from the runs above.
    for (const char* source : SourceNames) args.push_back((dir_ / source).string());
    args[4] = odd.string();  // in the place of LITT
    const Run run = RunCompiler(args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Errors.starts_with((dir_ / "font\\x1B[2J\\u202E.txt:").string())) << run.Errors;
    EXPECT_EQ(run.Errors.find('\x1b'), std::string::npos) << run.Errors;
}

// A source that never ends, or never comes, is given up at its bound.
TEST_F(AssetCompilerTest, ASourceWithoutEndIsRefusedAtItsBound) {
    // Nothing ever opens this fifo for writing, so the compiler has to give up by itself; the case
    // therefore takes about the 10 seconds named in its message.
    ASSERT_EQ(::mkfifo((dir_ / "silent.fifo").c_str(), 0644), 0);
    const struct {
        std::string Source;
        std::string Message;
    } cases[] = {
        {"/dev/zero", "/dev/zero: error: \"/dev/zero\" is larger than 64 MiB, the most an asset source may hold"},
        {(dir_ / "silent.fifo").string(), ": error: cannot read " + Quoted((dir_ / "silent.fifo").string()) +
                                              ": nothing came through it for 10 s"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {(dir_ / "out.cpp").string(), c.Source};
        for (const char* source : SourceNames) args.push_back((dir_ / source).string());
        // The endless source takes the first place and moves the others back by one; dropping the
        // last, the level pack, keeps the number of sources at five.
        args.pop_back();
        const Run run = RunCompiler(args);
        EXPECT_EQ(run.Status, 1) << c.Source;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
        EXPECT_FALSE(fs::exists(dir_ / "out.cpp"));
    }
}

// The output may be none of the sources, by any name: refused before
// anything is read or written.
TEST_F(AssetCompilerTest, AnOutputThatIsASourceIsRefused) {
    for (const char* source : SourceNames) WriteFile(dir_ / source, sources_[source]);
    // A second name for the same file, which comparing paths as text would not reveal. The cases
    // cover the same path, the same path spelled with an extra ".", and this link.
    fs::create_hard_link(dir_ / "font-sans.txt", dir_ / "hard.txt");
    const struct {
        std::string Output;
        std::string Message;
    } cases[] = {
        {(dir_ / "font-litt.txt").string(), "would write over the source " + Quoted((dir_ / "font-litt.txt").string())},
        {(dir_ / "." / "cga-driver.txt").string(), "would write over the source " + Quoted((dir_ / "cga-driver.txt").string())},
        {(dir_ / "hard.txt").string(), "is the same file as " + Quoted((dir_ / "font-sans.txt").string())},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {c.Output};
        for (const char* source : SourceNames) args.push_back((dir_ / source).string());
        const Run run = RunCompiler(args);
        // Status 2 sets this refusal apart from the 1 that the tests expect for a faulty source or
        // a failed write.
        EXPECT_EQ(run.Status, 2) << c.Output;
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
        for (const char* source : SourceNames) EXPECT_EQ(ReadFile(dir_ / source), sources_[source]) << source;
    }
}

// A broken built-in level fails the build with every mistake of the pack,
// each at its line and column, and leaves no output.
TEST_F(AssetCompilerTest, ABrokenLevelPackNamesEveryMistake) {
    const std::string& real = sources_["zubzab.pack"];
    const int bar = LineOf(real, "Bar 6 70 40 90");
    const int gap = LineOf(real, "CutGoalGap 290");
    ASSERT_GT(bar, 0);
    ASSERT_GT(gap, bar);
    // Both lines are spoiled in one run to show that the first mistake does not hide the second.
    // Replacing a line moves no other, so `bar` and `gap` stay right.
    const Run run = Compile("zubzab.pack", WithLine(WithLine(real, bar, "Bar 6 70 40"), gap, "CutGoalGap 2900"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_FALSE(run.Wrote);
    const std::string file = (dir_ / "zubzab.pack").string();
    EXPECT_NE(run.Errors.find(file + ":" + std::to_string(bar) + ":1: error: Bar takes 4 numbers, found 3\n"),
              std::string::npos)
        << run.Errors;
    // The column points at the offending number: "CutGoalGap " takes 11 characters, so 2900 starts
    // at column 12. A wrong count of numbers is reported at column 1, where the command begins.
    EXPECT_NE(run.Errors.find(file + ":" + std::to_string(gap) +
                              ":12: error: CutGoalGap: expected a number from -1000 to 1000, found \"2900\"\n"),
              std::string::npos)
        << run.Errors;
}

TEST_F(AssetCompilerTest, AMissingFileIsReported) {
    // Five source names are given, as in a normal call, and the first is the one that must be
    // reported, with the system's own text for a missing file.
    const std::string command = "'" + compiler_.string() + "' '" + (dir_ / "out.cpp").string() +
                                "' /nonexistent/a.txt b.txt c.txt d.txt e.pack 2>'" + (dir_ / "errors.txt").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(dir_ / "errors.txt")
                  .find("/nonexistent/a.txt: error: cannot read \"/nonexistent/a.txt\": No such file or directory"),
              std::string::npos)
        << ReadFile(dir_ / "errors.txt");
}

}  // namespace
