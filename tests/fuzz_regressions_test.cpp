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

struct Case {
    std::string TargetName;
    Target Run = nullptr;
    fs::path File;
};

std::vector<Case> Cases() {
    const std::pair<const char*, Target> targets[] = {
        {"key_timeline", FuzzKeyTimeline}, {"assets", FuzzAssets}, {"key_script", FuzzKeyScript}};
    std::vector<Case> cases;
    for (const auto& [name, run] : targets) {
        const fs::path dir = fs::path(ZUBZAB_SOURCE_DIR) / "tests" / "regressions" / name;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                cases.push_back(Case{name, run, entry.path()});
            }
        }
    }
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.File < b.File; });
    return cases;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.File; }

class FuzzRegression : public ::testing::TestWithParam<Case> {};

TEST_P(FuzzRegression, RunsClean) {
    std::ifstream file(GetParam().File, std::ios::binary);
    ASSERT_TRUE(file) << GetParam().File;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto problem = GetParam().Run(bytes);
    EXPECT_FALSE(problem.has_value()) << GetParam().File << ": " << problem.value_or("");
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.TargetName + "_" + info.param.File.filename().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegression, ::testing::ValuesIn(Cases()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

}  // namespace
