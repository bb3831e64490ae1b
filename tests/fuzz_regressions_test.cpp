// SPDX-License-Identifier: MIT
// Every input that a fuzzer once found wrong, in tests/regressions/TARGET/,
// replayed through the same target: it must now run clean.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

using Target = std::optional<std::string> (*)(std::span<const std::uint8_t>);

// One input file with the target that replays it. The target returns no value when the input is
// fine, otherwise a text that says what went wrong.
struct Case {
    std::string TargetName;
    Target Run = nullptr;
    fs::path File;
};

// Each name is also the name of the directory that holds the target's cases, so the two must be
// changed together.
constexpr std::pair<const char*, Target> Targets[] = {
    {"key_timeline", FuzzKeyTimeline}, {"assets", FuzzAssets}, {"key_script", FuzzKeyScript},
    {"asset_sources", FuzzAssetSource}, {"output_paths", FuzzOutputPaths}, {"level_pack", FuzzLevelPack}};

fs::path CaseDirectory(const char* target) { return fs::path(ZUBZAB_SOURCE_DIR) / "tests" / "regressions" / target; }

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const auto& [name, run] : Targets) {
        std::error_code error;
        // With the error code a missing directory yields an empty range instead of an exception,
        // so a target without cases is simply passed over.
        for (const auto& entry : fs::directory_iterator(CaseDirectory(name), error)) {
            // Names that start with a dot, such as .gitkeep, are not inputs.
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                cases.push_back(Case{name, run, entry.path()});
            }
        }
    }
    // Directory order is unspecified; sorting by path keeps the tests in a stable order, grouped
    // by target.
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.File < b.File; });
    return cases;
}

// GoogleTest finds this by argument-dependent lookup and prints the path instead of the raw bytes
// of the case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.File; }

class FuzzRegression : public ::testing::TestWithParam<Case> {};

TEST_P(FuzzRegression, RunsClean) {
    std::ifstream file(GetParam().File, std::ios::binary);
    ASSERT_TRUE(file) << GetParam().File;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto problem = GetParam().Run(bytes);
    EXPECT_FALSE(problem.has_value()) << GetParam().File << ": " << problem.value_or("");
}

// GoogleTest accepts only letters, digits and underscores here, so a file "a-1.bin" of key_script
// becomes key_script_a_1_bin. Names must also be unique: files of one target that differ only in
// punctuation would collide.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.TargetName + "_" + info.param.File.filename().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegression, ::testing::ValuesIn(Cases()), CaseName);

// A moved, misnamed or emptied directory would let the cases above pass by
// being none at all. A target gets its directory with its first case.
TEST(FuzzRegressionCases, EveryDirectoryIsATargetsAndHoldsCases) {
    const fs::path root = fs::path(ZUBZAB_SOURCE_DIR) / "tests" / "regressions";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    // Uses the same list as the replay, so a directory with nothing but dot files counts as empty.
    const std::vector<Case> cases = Cases();
    EXPECT_FALSE(cases.empty()) << "no regression case at all under " << root;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        const bool known = std::any_of(std::begin(Targets), std::end(Targets),
                                       [&](const auto& target) { return name == target.first; });
        EXPECT_TRUE(known) << entry.path() << " is no fuzz target's: its cases would never run";
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.TargetName == name; }))
            << entry.path() << " holds no case";
    }
}

}  // namespace
