// SPDX-License-Identifier: MIT
// The program from start to end on the headless host: the introduction,
// the first key, the registration and its failure, the closing notice.

#include <algorithm>

#include "services/console.h"
#include "support/game_fixture.h"

namespace {

// Runs the whole program under timed key scripts such as 100:esc, a time in ms and a key name,
// then checks what is left behind: how the run ended, the cells of the text screen, the text and
// tone logs, and the graphics registrations. The machine and graphics state is read after the run
// through TheMachine and Graphics. Checks that need a moment inside a run are put on it with
// AtTime before it starts, and damaged assets have to be in place before the run that registers
// them.
std::uint8_t AttributeAt(int column, int row) { return TheMachine().Cell(column, row).Attribute; }

// The driver is registered only after the first key has let the program go on, so a registered
// driver shows that the prompt was passed. It does not show that the title was drawn.
bool TitleWasReached() { return Graphics().Driver.has_value(); }

}  // namespace

using WholeProgram = GameTest;

// The closing notice, line by line, with the colour each line is written in.
struct NoticeLine {
    const char* Text;
    std::uint8_t Attribute;
};
// The table has 17 entries, and the checks lean on that layout: row n of the screen is entry n,
// the cursor ends at the start of row 17, and the thanks stand at index 11. An added or removed
// line moves them.
constexpr NoticeLine ClosingNotice[] = {
    {"ZubZab version 1.0", 0x07},
    {"A game for the CGA screen and the PC speaker.", 0x07},
    {"", 0x07},
    {"To play again:", 0x07},
    {"  Start ZubZab and press a key at the first prompt.", 0x07},
    {"  On the title screen any key starts a game; ESC leaves.", 0x07},
    {"  Left and Right, or K and M, turn the paddle; ESC gives up.", 0x07},
    {"  Steer the ball up through a gap to clear a level.", 0x07},
    {"  Lost on levels 2 to 10? Answer Y to go on at that level.", 0x07},
    {"  Clear all ten levels to win.", 0x07},
    {"", 0x07},
    {"Thank you, and have a nice day.", 0x07},
    {"", 0x07},
    {"     Ten levels,", 0x0F},
    {"     one paddle,", 0x0F},
    {"     one ball,", 0x0F},
    {"     and nothing but pixels.", 0x0F},
};

TEST_F(WholeProgram, EscAtTheFirstPromptShowsTheClosingNoticeAloneOnAClearedScreen) {
    const RunOutcome outcome = RunProgramWith("100:esc");
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.TimeMs, 100u);
    EXPECT_EQ(TheMachine().Mode, VideoMode::Text);
    EXPECT_FALSE(TitleWasReached()) << "nothing is registered before the first key";

    // Every cell of the 25 lines: the notice's characters in their line's
    // colour, and the rest of the cleared screen blank in light grey.
    int wrong = 0;
    for (int row = 0; row < TextRows; ++row) {
        const std::string text = row < static_cast<int>(std::size(ClosingNotice)) ? ClosingNotice[row].Text : "";
        for (int column = 0; column < TextColumns; ++column) {
            const bool written = column < static_cast<int>(text.size());
            // ClosingNotice[row] is read only where written is true. On row 20 the text is empty,
            // so no column counts as written and the table is not read past its end.
            const TextCell want{written ? text[static_cast<std::size_t>(column)] : ' ',
                                written ? ClosingNotice[row].Attribute : std::uint8_t{0x07}};
            const TextCell got = TheMachine().Cell(column, row);
            // Every mismatch is counted, but only the first five are reported.
            if (got != want && ++wrong <= 5) {
                ADD_FAILURE() << "cell " << column << "," << row << " is '" << got.Char << "' in "
                              << int{got.Attribute} << ", not '" << want.Char << "' in " << int{want.Attribute};
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(TheMachine().CursorRow, static_cast<int>(std::size(ClosingNotice)));
    EXPECT_EQ(TheMachine().CursorColumn, 0);
    EXPECT_EQ(TheMachine().TextAttribute, 0x07) << "the console goes on in light grey";
}

TEST_F(WholeProgram, IntroductionFollowsTheTextOnScreenAndEndsWithThePromptWithoutLineEnd) {
    // The introduction writes from the cursor; it does not clear the screen.
    Write("left over from before");
    WriteLn();
    RunProgramWith("100:esc");
    // The log still holds text that the closing notice has cleared from the screen, so the
    // introduction can be checked here after the run.
    const std::string& log = run->TextLog();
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

// For ESC the run is over at 100 ms and the key at 3000 is left unread; for the others that later
// key is what ends it. Both ways end in the closing notice, so one check of its text serves all
// cases.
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

// Left comes as two codes, 0 and then 75. The 0 answers the prompt, and the 75 is what must be
// gone by the check at 1000 ms, before the ESC at 3000.
TEST_F(WholeProgram, ArrowAtTheFirstPromptHasItsSecondCodeDroppedAfterTheFirstTitleScreen) {
    // Expectations in a callback that never runs would pass unnoticed; the flag makes that a
    // failure.
    bool checked = false;
    run->AtTime(1000, [&](const Frame& frame) {
        checked = true;
        EXPECT_TRUE(frame.IsGraphics());
        EXPECT_FALSE(TheMachine().PendingScanValid);
        EXPECT_TRUE(TheMachine().Keys.Empty());
    });
    RunProgramWith("100:left,3000:esc");
    EXPECT_TRUE(checked);
    // Had the 75 stayed, it would have started a game: no fanfare was played.
    for (const ToneLogEntry& entry : run->ToneLog()) EXPECT_NE(entry.Tone.Hz, 1046u) << "at " << entry.TimeMs;
}

struct EarlyKeysCase {
    const char* Name;
    int Count;
    const char* Key;
    bool PromptAnsweredEarly;  // a code beyond the twenty dropped answered it
};

class KeysBeforeThePrompt : public GameTest, public ::testing::WithParamInterface<EarlyKeysCase> {};

// Every key is due at 0 ms, ahead of the prompt. Ten arrows make 20 codes and all are dropped,
// which leaves the prompt to the ESC at 500 ms. Eleven make 22: the two left over hold an answer,
// the program goes on past the prompt, and the ESC ends it later.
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

// The assets RegisterGraphics registers, in its order.
enum class Asset { Driver, Font8x8, Sans, Litt };

// What is wrong with one of them.
enum class Damage {
    Truncated,
    Flipped,
    // Sound data, but a driver whose mode 1, the game's, is 300x200.
    NotTheGamesMode,
};

struct DamageCase {
    const char* Name;
    Asset Which;
    Damage What;
};

std::vector<std::uint8_t> Damaged(std::span<const std::uint8_t> asset, Damage damage) {
    std::vector<std::uint8_t> bytes(asset.begin(), asset.end());
    switch (damage) {
        case Damage::Truncated: bytes.resize(bytes.size() / 2); break;
        // XOR with a value other than 0 always changes the byte, so the last byte is sure to
        // differ. The asset must not be empty.
        case Damage::Flipped: bytes[bytes.size() - 1] ^= 0x5A; break;
        case Damage::NotTheGamesMode: {
            DriverDescription driver = ParseDriver(asset).value();
            driver.Modes[CGAC1].Width = 300;
            // The driver is encoded again after the change, so the refusal has to come from the
            // width of 300 and not from broken data.
            bytes = EncodeDriver(driver);
            break;
        }
    }
    return bytes;
}

class DamagedAsset : public GameTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // The assets hold spans, which own nothing, so these bytes have to live as long as the run may
    // read them. As a fixture member they outlast the test body.
    std::vector<std::uint8_t> damaged;
};

TEST_P(DamagedAsset, EndsWithTheErrorLineBelowThePromptInLightCyan) {
    GraphicsAssets assets = BuiltInGraphicsAssets();
    // In the order of Asset, since the enumerator is the index: Sans is 2 and picks assets.Sans.
    std::span<const std::uint8_t>* target[] = {&assets.Driver, &assets.Font8x8, &assets.Sans, &assets.Litt};
    std::span<const std::uint8_t>& asset = *target[static_cast<int>(GetParam().Which)];
    // The bytes are copied from the original span before asset, a reference into assets, is
    // pointed at the copy. StartRun comes after both because it takes the assets as they then are.
    damaged = Damaged(asset, GetParam().What);
    asset = damaged;
    StartRun({.Assets = assets});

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
    const Asset which = GetParam().Which;
    // The order of Asset is the order of registration, so what comes before the damaged asset is
    // registered and the rest is not. With Sans damaged, the driver and the 8x8 font are there and
    // the Sans font is missing.
    EXPECT_EQ(Graphics().Driver.has_value(), which > Asset::Driver);
    EXPECT_EQ(Graphics().DefaultFontGlyphs.has_value(), which > Asset::Font8x8);
    EXPECT_EQ(Graphics().Fonts[SansSerifFont].has_value(), which > Asset::Sans);
    // Litt is the last one: it is either damaged itself or not tried, so it is missing in every
    // case.
    EXPECT_FALSE(Graphics().Fonts[SmallFont].has_value());
}

INSTANTIATE_TEST_SUITE_P(Assets, DamagedAsset,
                         ::testing::Values(DamageCase{"DriverTruncated", Asset::Driver, Damage::Truncated},
                                           DamageCase{"DriverFlipped", Asset::Driver, Damage::Flipped},
                                           DamageCase{"DriverWithoutTheGamesMode", Asset::Driver, Damage::NotTheGamesMode},
                                           DamageCase{"Font8x8Truncated", Asset::Font8x8, Damage::Truncated},
                                           DamageCase{"Font8x8Flipped", Asset::Font8x8, Damage::Flipped},
                                           DamageCase{"SansTruncated", Asset::Sans, Damage::Truncated},
                                           DamageCase{"SansFlipped", Asset::Sans, Damage::Flipped},
                                           DamageCase{"LittTruncated", Asset::Litt, Damage::Truncated},
                                           DamageCase{"LittFlipped", Asset::Litt, Damage::Flipped}),
                         [](const auto& test) { return std::string(test.param.Name); });

// Graphics that cannot start when the title is drawn end the program as a
// failed registration does, instead of the game going on behind the text.
TEST_F(WholeProgram, GraphicsThatCannotStartEndTheProgramAtTheTitle) {
    // The given body takes the place of the whole program, so the title is drawn without any
    // registration before it.
    const RunOutcome outcome = run->Run([] { DrawTitleScreen(); });  // nothing registered
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(TheMachine().Mode, VideoMode::Text);
    EXPECT_EQ(run->TextLog(), "\nError with .EXE file!\n");
    EXPECT_EQ(std::count(TheMachine().Pixels.begin(), TheMachine().Pixels.end(), 0),
              static_cast<long>(TheMachine().Pixels.size()))
        << "the title was drawn where nobody sees it";
}

TEST_F(WholeProgram, EscOnTheTitleSilencesTheTuneBeforeTheClosingNotice) {
    const RunOutcome outcome = RunProgramWith("100:x,1000:esc");
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    const auto& log = run->ToneLog();
    // With two entries or more, the first and the last are different ones: the tune's start and
    // the silence, which is logged as 0 Hz.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front().Tone.Hz, 523u) << "the tune was playing";
    EXPECT_EQ(log.back().Tone.Hz, 0u);
    EXPECT_GE(log.back().TimeMs, 1000u);
    EXPECT_LT(log.back().TimeMs, 1032u) << "silenced when the key was read, not later";
    EXPECT_EQ(TheMachine().Mode, VideoMode::Text);
    EXPECT_EQ(TextLines()[0], "ZubZab version 1.0");
}
