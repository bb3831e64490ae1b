// The program from start to end on the headless host: the introduction,
// the first key, the registration and its failure, the closing notice.

#include <algorithm>

#include "platform/console.h"
#include "support/game_fixture.h"

namespace {

std::uint8_t AttributeAt(int column, int row) { return TheMachine().Cell(column, row).Attribute; }

bool TitleWasReached() { return Graphics().Driver.has_value(); }

}  // namespace

using ProgramRun = GameTest;

TEST_F(ProgramRun, EscAtTheFirstPromptShowsTheClosingNoticeAloneOnAClearedScreen) {
    const RunOutcome outcome = RunProgramWith("100:esc");
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.TimeMs, 100u);
    EXPECT_EQ(TheMachine().Mode, VideoMode::Text);
    EXPECT_FALSE(TitleWasReached()) << "nothing is registered before the first key";

    const auto lines = TextLines();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "ZubZab version 1.0");
    EXPECT_EQ(lines[2], "");
    for (int row = 3; row <= 9; ++row) EXPECT_NE(lines[static_cast<std::size_t>(row)], "") << "ordering line " << row;
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], "Thank you, and have a nice day.");
    EXPECT_EQ(lines[12], "");
    for (int row = 13; row <= 16; ++row) {
        EXPECT_EQ(lines[static_cast<std::size_t>(row)].substr(0, 5), "     ") << "address line " << row;
        EXPECT_NE(lines[static_cast<std::size_t>(row)].find_first_not_of(' '), std::string::npos);
        EXPECT_EQ(AttributeAt(5, row), 0x0F) << "address line " << row << " is white";
    }
    for (int row = 0; row <= 11; ++row) EXPECT_EQ(AttributeAt(0, row), 0x07) << "row " << row << " is light grey";
    for (int row = 17; row < 25; ++row) EXPECT_EQ(lines[static_cast<std::size_t>(row)], "") << "row " << row;
    EXPECT_EQ(TheMachine().TextAttribute, 0x07) << "the console goes on in light grey";
}

TEST_F(ProgramRun, IntroductionFollowsTheTextOnScreenAndEndsWithThePromptWithoutLineEnd) {
    // The introduction writes from the cursor; it does not clear the screen.
    Write("left over from before");
    WriteLn();
    RunProgramWith("100:esc");
    const std::string& log = host->TextLog();
    const std::string prompt = "Press a key to begin the game! . . . ";
    const std::size_t at = log.find(prompt);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.rfind("left over from before\n", 0), 0u);
    EXPECT_EQ(log.substr(at + prompt.size()).rfind("ZubZab version 1.0\n", 0), 0u)
        << "no line end after the prompt: the closing notice follows it";
    EXPECT_EQ(TheMachine().Cell(0, 0).Char, 'Z') << "the closing notice starts on a cleared screen";
}

struct FirstKeyCase {
    const char* Script;
    bool ReachesTitle;
};

class FirstKey : public GameTest, public ::testing::WithParamInterface<FirstKeyCase> {};

TEST_P(FirstKey, AnyKeyButEscGoesOnToTheTitle) {
    // The second key ends the run from wherever the program then is.
    const RunOutcome outcome = RunProgramWith(std::string(GetParam().Script) + ",3000:esc");
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(TitleWasReached(), GetParam().ReachesTitle);
    EXPECT_EQ(TextLines()[11], "Thank you, and have a nice day.");
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstKey,
                         ::testing::Values(FirstKeyCase{"100:esc", false}, FirstKeyCase{"100:x", true},
                                           FirstKeyCase{"100:left", true}, FirstKeyCase{"100:ctrl-break", true},
                                           FirstKeyCase{"100:enter", true}));

TEST_F(ProgramRun, ArrowAtTheFirstPromptHasItsSecondCodeDroppedAfterTheFirstTitleScreen) {
    bool checked = false;
    host->AtTime(1000, [&](const Machine& machine) {
        checked = true;
        EXPECT_EQ(machine.Mode, VideoMode::Graphics);
        EXPECT_FALSE(machine.PendingScanValid);
        EXPECT_TRUE(machine.Keys.Empty());
    });
    RunProgramWith("100:left,3000:esc");
    EXPECT_TRUE(checked);
    // Had the 75 stayed, it would have started a game: no fanfare was played.
    for (const ToneLogEntry& entry : host->ToneLog()) EXPECT_NE(entry.Tone.Hz, 1046u) << "at " << entry.TimeMs;
}

struct EarlyKeysCase {
    const char* Name;
    int Count;
    const char* Key;
    bool PromptAnsweredEarly;  // a code beyond the twenty dropped answered it
};

class KeysBeforeThePrompt : public GameTest, public ::testing::WithParamInterface<EarlyKeysCase> {};

TEST_P(KeysBeforeThePrompt, TwentyCodesAtMostAreDropped) {
    std::string script;
    for (int i = 0; i < GetParam().Count; ++i) script += std::string("0:") + GetParam().Key + ",";
    script += "500:esc";
    const RunOutcome outcome = RunProgramWith(script);
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(TitleWasReached(), GetParam().PromptAnsweredEarly);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysBeforeThePrompt,
                         ::testing::Values(EarlyKeysCase{"FifteenLettersFillTheBuffer", 15, "a", false},
                                           EarlyKeysCase{"TenArrowsAreTwentyCodes", 10, "left", false},
                                           EarlyKeysCase{"ElevenArrowsLeaveTwoCodes", 11, "left", true}),
                         [](const auto& test) { return std::string(test.param.Name); });

struct DamageCase {
    const char* Name;
    int Asset;  // 0 driver, 1 SANS, 2 LITT
    bool Truncate;
};

class DamagedAsset : public GameTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    std::vector<std::uint8_t> damaged;
};

TEST_P(DamagedAsset, EndsWithTheErrorLineBelowThePromptInLightCyan) {
    GraphicsAssets& assets = ProgramAssets();
    std::span<const std::uint8_t>* target[] = {&assets.Driver, &assets.Sans, &assets.Litt};
    std::span<const std::uint8_t>& asset = *target[GetParam().Asset];
    damaged.assign(asset.begin(), asset.end());
    ASSERT_GT(damaged.size(), 16u);
    if (GetParam().Truncate) {
        damaged.resize(damaged.size() / 2);
    } else {
        damaged[damaged.size() - 1] ^= 0x5A;
    }
    asset = damaged;

    const RunOutcome outcome = RunProgramWith("100:x");
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(TheMachine().Mode, VideoMode::Text);

    const auto lines = TextLines();
    const auto prompt = std::find(lines.begin(), lines.end(), "Press a key to begin the game! . . .");
    ASSERT_NE(prompt, lines.end());
    const int promptRow = static_cast<int>(prompt - lines.begin());
    EXPECT_EQ(lines[static_cast<std::size_t>(promptRow + 1)], "Error with .EXE file!");
    EXPECT_EQ(AttributeAt(0, promptRow + 1), 0x0B);

    // The registrations behind a failed one are not tried.
    EXPECT_EQ(Graphics().Driver.has_value(), GetParam().Asset > 0);
    EXPECT_EQ(Graphics().Fonts[SansSerifFont].has_value(), GetParam().Asset > 1);
    EXPECT_FALSE(Graphics().Fonts[SmallFont].has_value());
}

INSTANTIATE_TEST_SUITE_P(Assets, DamagedAsset,
                         ::testing::Values(DamageCase{"DriverTruncated", 0, true}, DamageCase{"DriverFlipped", 0, false},
                                           DamageCase{"SansTruncated", 1, true}, DamageCase{"SansFlipped", 1, false},
                                           DamageCase{"LittTruncated", 2, true}, DamageCase{"LittFlipped", 2, false}),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_F(ProgramRun, EscOnTheTitleSilencesTheTuneBeforeTheClosingNotice) {
    const RunOutcome outcome = RunProgramWith("100:x,1000:esc");
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    const auto& log = host->ToneLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front().Tone.Hz, 523u) << "the tune was playing";
    EXPECT_EQ(log.back().Tone.Hz, 0u);
    EXPECT_GE(log.back().TimeMs, 1000u);
    EXPECT_LT(log.back().TimeMs, 1032u) << "silenced when the key was read, not later";
    EXPECT_EQ(TheMachine().Mode, VideoMode::Text);
    EXPECT_EQ(TextLines()[0], "ZubZab version 1.0");
}
