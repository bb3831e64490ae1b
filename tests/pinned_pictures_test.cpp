// SPDX-License-Identifier: MIT
// What players see, pinned: every screen of the table below, shot as
// zubzab-sim writes its text shots, against the copy kept in tests/pictures.
// A picture that changes on purpose is taken again by scripts/update-pictures
// (which runs this suite with ZUBZAB_UPDATE_PICTURES=1), and the change is
// then read in the diff like any other.

#include <cstdlib>
#include <fstream>
#include <optional>

#include "hosts/common/frame_text.h"
#include "hosts/common/key_names.h"
#include "hosts/headless/headless_run.h"
#include "support/sim.h"

namespace {

// One screen: the zubzab-sim arguments that lead to it, and the virtual time
// at which it is shot.
struct PinnedPicture {
    std::string Name;  // tests/pictures/NAME.txt
    std::vector<std::string> Args;
    std::uint64_t ShotMs;
};

const std::string Fixtures = std::string(ZUBZAB_SOURCE_DIR) + "/tests/fixtures/";

// The first key at 100 ms, the game started at 1000 ms, the fanfare over at
// 1928 ms: a level stands as its set-up drew it.
PinnedPicture FirstFrameOfLevel(int level) {
    return {"level-" + std::to_string(level), {"--warp", std::to_string(level), "--keys", "100:x,1000:x"}, 1930};
}

std::vector<PinnedPicture> PinnedPictures() {
    std::vector<PinnedPicture> pictures = {
        {"title", {"--keys", "100:x"}, 2000},
        // ESC at the first prompt: the notice alone on a cleared screen.
        {"closing-notice", {"--keys", "100:esc"}, 100},
        // Level 2 given up with ESC: the question waits for Y or N.
        {"continue", {"--warp", "2", "--keys", "100:x,1000:x,3000:esc"}, 4000},
        // Level 10 cleared by play at 7892 ms (the win screen is the same
        // whichever level the game began on); it stands from the end of the
        // first fanfare, at 8792 ms, for four seconds.
        {"win", {"--warp", "10", "--keys-file", Fixtures + "clear-level-10.keys"}, 10000},
    };
    for (int level = 1; level <= 10; ++level) pictures.push_back(FirstFrameOfLevel(level));
    return pictures;
}

std::string PinnedPath(const std::string& name) {
    return std::string(ZUBZAB_SOURCE_DIR) + "/tests/pictures/" + name + ".txt";
}

bool Updating() {
    const char* update = std::getenv("ZUBZAB_UPDATE_PICTURES");
    return update != nullptr && std::string(update) == "1";
}

std::vector<std::string> LinesOf(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::string Shown(const std::string& line, std::size_t column) {
    if (column >= line.size()) return "the end of the line";
    return "'" + std::string(1, line[column]) + "'";
}

// Where `got` first differs from `want`: "row R, column C: ...", or nothing.
std::optional<std::string> FirstDifference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    for (std::size_t row = 0; row < std::max(want.size(), got.size()); ++row) {
        if (row >= want.size()) return "row " + std::to_string(row) + ": a row more than the " +
                                       std::to_string(want.size()) + " expected";
        if (row >= got.size()) return "row " + std::to_string(row) + ": missing, only " + std::to_string(got.size()) +
                                      " rows";
        const std::string& w = want[row];
        const std::string& g = got[row];
        if (w == g) continue;
        std::size_t column = 0;
        while (column < w.size() && column < g.size() && w[column] == g[column]) ++column;
        return "row " + std::to_string(row) + ", column " + std::to_string(column) + ": expected " + Shown(w, column) +
               ", got " + Shown(g, column);
    }
    return std::nullopt;
}

// Compares `got` with the pinned copy, or writes it there when updating.
void ExpectPinned(const std::string& name, const std::vector<std::string>& got) {
    const std::string path = PinnedPath(name);
    if (Updating()) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        for (const std::string& line : got) file << line << '\n';
        ASSERT_TRUE(file.flush()) << "cannot write " << path;
        return;
    }
    const std::vector<std::string> want = LinesOf(path);
    ASSERT_FALSE(want.empty()) << path << " is missing or empty (scripts/update-pictures takes it)";
    if (const auto difference = FirstDifference(want, got)) {
        ADD_FAILURE() << "the " << name << " screen differs from " << path << " at " << *difference
                      << " (scripts/update-pictures takes it again if the change is meant)";
    }
}

// A failing case names its screen.
void PrintTo(const PinnedPicture& picture, std::ostream* out) { *out << picture.Name; }

class PinnedPictureShot : public SimRun, public ::testing::WithParamInterface<PinnedPicture> {};

}  // namespace

TEST_P(PinnedPictureShot, IsAsPinned) {
    const PinnedPicture& picture = GetParam();
    std::vector<std::string> args = picture.Args;
    const std::string shot = Path(picture.Name);
    for (const std::string& arg :
         {std::string("--shot"), std::to_string(picture.ShotMs) + ":" + shot, std::string("--until"),
          std::to_string(picture.ShotMs + 1)}) {
        args.push_back(arg);
    }
    const SimResult run = Sim(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    ASSERT_EQ(run.Err.find("no shot"), std::string::npos) << run.Err;
    ExpectPinned(picture.Name, ReadLines(shot + ".txt"));
}

INSTANTIATE_TEST_SUITE_P(Screens, PinnedPictureShot, ::testing::ValuesIn(PinnedPictures()),
                         [](const auto& test) {
                             std::string name = test.param.Name;
                             std::erase(name, '-');
                             return name;
                         });

// zubzab-sim has no way to damage its own assets: this screen is shot on the
// same headless run inside the test, through the same text shot.
TEST(PinnedPicture, RegistrationFailureIsAsPinned) {
    GraphicsAssets assets = BuiltInGraphicsAssets();
    const std::vector<std::uint8_t> truncated(assets.Driver.begin(), assets.Driver.begin() + assets.Driver.size() / 2);
    assets.Driver = truncated;
    HeadlessRun run({.Keys = {{100, *PrintableKey('x')}}, .Program = {.Assets = assets}});
    std::vector<std::string> lines;
    run.AtTime(100, [&](const Frame& frame) { lines = FrameLines(frame); });
    const RunOutcome outcome = run.Run();
    ASSERT_EQ(outcome.End, RunEnd::ProgramEnded);
    ExpectPinned("registration-failure", lines);
}

// The comparison itself: it names the first cell that differs.
TEST(PinnedPicture, ADifferenceIsNamedByItsFirstRowAndColumn) {
    const std::vector<std::string> want = {"0000", "0120", "0000"};
    struct Case {
        std::vector<std::string> Got;
        std::optional<std::string> Named;
    };
    const Case cases[] = {
        {{"0000", "0120", "0000"}, std::nullopt},
        {{"0000", "0130", "0003"}, "row 1, column 2: expected '2', got '3'"},
        {{"0000", "012", "0000"}, "row 1, column 3: expected '0', got the end of the line"},
        {{"0000", "0120"}, "row 2: missing, only 2 rows"},
        {{"0000", "0120", "0000", ""}, "row 3: a row more than the 3 expected"},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstDifference(want, c.Got), c.Named);
}
