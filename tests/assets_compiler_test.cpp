// The asset compiler: a mistake in a source stops the build with the file,
// the line and what is wrong, and leaves no output behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const SourceNames[] = {"cga-driver.txt", "font-8x8.txt", "font-sans.txt", "font-litt.txt"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line == wanted) return n;
    return 0;
}

class AssetCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        compiler_ = ZUBZAB_ASSETC_PATH;
        ASSERT_TRUE(fs::exists(compiler_)) << compiler_;
        dir_ = fs::temp_directory_path() / ("assetc-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        for (const char* name : SourceNames) {
            sources_[name] = ReadFile(fs::path(ZUBZAB_SOURCE_DIR) / "assets" / name);
            ASSERT_FALSE(sources_[name].empty()) << name;
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Run {
        int Status = 0;
        std::string Errors;
        bool Wrote = false;
    };

    // Runs the compiler on the real sources, but for `name` given as `text`.
    Run Compile(const std::string& name, const std::string& text) {
        std::string command = "'" + compiler_.string() + "' '" + (dir_ / "out.cpp").string() + "'";
        for (const char* source : SourceNames) {
            WriteFile(dir_ / source, source == name ? text : sources_[source]);
            command += " '" + (dir_ / source).string() + "'";
        }
        fs::remove(dir_ / "out.cpp");
        command += " 2>'" + (dir_ / "errors.txt").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir_ / "errors.txt"), fs::exists(dir_ / "out.cpp")};
    }

    fs::path compiler_, dir_;
    std::map<std::string, std::string> sources_;
};

TEST_F(AssetCompilerTest, TheRealSourcesCompile) {
    const Run run = Compile("font-litt.txt", sources_["font-litt.txt"]);
    EXPECT_EQ(run.Status, 0) << run.Errors;
    EXPECT_TRUE(run.Wrote);
    EXPECT_EQ(run.Errors, "");
}

TEST_F(AssetCompilerTest, MistakesNameTheFileAndLine) {
    struct Mistake {
        const char* File;
        const char* Line;         // the line of the real source to spoil ...
        const char* Replacement;  // ... and what it becomes
        const char* Message;      // part of the message expected
    };
    const Mistake mistakes[] = {
        {"font-litt.txt", "  0,1 0,5", "  0,1 0,x", "expected a point 'x,y', found '0,x'"},
        {"font-litt.txt", "  0,1 0,5", "  0,1 0,11", "lies outside the grid"},
        {"font-litt.txt", "char ! 2", "char ! 0", "advance 0 is out of range"},
        {"font-litt.txt", "char \" 4", "char ! 4", "'!' (33) is already defined on line"},
        {"font-litt.txt", "number 2", "number 9", "font number 9 is out of range"},
        {"font-litt.txt", "cell-height 11", "height 11", "unknown keyword 'height'"},
        {"font-sans.txt", "  circle 15,17 13,13", "  circle 15,17 13", "expected a pair 'a,b'"},
        {"font-sans.txt", "  arc 15,17 13,13 45 315", "  arc 15,17 13,13 45", "expected 'arc CX,CY RX,RY FROM TO"},
        {"font-sans.txt", "  arc 15,17 13,13 45 315", "  arc 15,17 13,13 45 315 0", "segment count 0 is out of range"},
        {"font-8x8.txt", "char A", "char AB", "expected a character"},
        {"font-8x8.txt", "..###...", "..###..", "expected 8 cells of '#' and '.'"},
        {"font-8x8.txt", "..###...", "..###..x", "expected 8 cells of '#' and '.'"},
        {"cga-driver.txt", "  3  white          FF FF FF", "  3  white          FF FF GG",
         "expected a two-digit hex colour component, found 'GG'"},
        {"cga-driver.txt", "  3  white          FF FF FF", "  2  white          FF FF FF", "expected colour 3"},
        {"cga-driver.txt", "mode 1 CGAC1 320x200", "mode 2 CGAC1 320x200", "expected mode 1"},
        {"cga-driver.txt", "number 1", "numero 1", "unknown keyword 'numero'"},
    };
    for (const Mistake& m : mistakes) {
        const std::string& real = sources_[m.File];
        const int number = LineOf(real, m.Line);
        ASSERT_GT(number, 0) << m.File << " has no line \"" << m.Line << "\"";
        const Run run = Compile(m.File, WithLine(real, number, m.Replacement));
        const std::string where = (dir_ / m.File).string() + ":" + std::to_string(number) + ": error: ";
        EXPECT_EQ(run.Status, 1) << m.Replacement;
        EXPECT_FALSE(run.Wrote) << m.Replacement;
        EXPECT_NE(run.Errors.find(where), std::string::npos) << run.Errors << "wanted: " << where;
        EXPECT_NE(run.Errors.find(m.Message), std::string::npos) << run.Errors << "wanted: " << m.Message;
    }
}

TEST_F(AssetCompilerTest, AMissingCharacterIsNamed) {
    // Drop LITT's '~' and its one stroke, the last lines of the file.
    const std::string& real = sources_["font-litt.txt"];
    const std::string cut = real.substr(0, real.rfind("char ~"));
    const Run run = Compile("font-litt.txt", cut);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Errors.find("character '~' (126) is missing"), std::string::npos) << run.Errors;
}

TEST_F(AssetCompilerTest, AMissingFileIsReported) {
    const std::string command = "'" + compiler_.string() + "' '" + (dir_ / "out.cpp").string() +
                                "' /nonexistent/a.txt b.txt c.txt d.txt 2>'" + (dir_ / "errors.txt").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(dir_ / "errors.txt").find("/nonexistent/a.txt: error: cannot open the file"),
              std::string::npos);
}

}  // namespace
