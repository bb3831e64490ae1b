// SPDX-License-Identifier: MIT
// The title tune and the fanfare, read off the speaker's log.

#include "game/sound/tunes.h"
#include "services/console.h"
#include "support/game_fixture.h"

namespace {

constexpr std::uint64_t TickMs = 32;

// The log entries from the first one at or after `fromMs` that starts the
// tune, i.e. plays 523 Hz.
std::size_t TuneStart(const std::vector<ToneLogEntry>& log, std::uint64_t fromMs) {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].TimeMs >= fromMs && log[i].Tone.Hz == 523) return i;
    return log.size();
}

}  // namespace

using TitleTune = GameTest;

TEST_F(TitleTune, PlaysItsFortyEntriesInFourHundredFortyTicksAndStartsAgain) {
    RunProgramWith("100:x", 100 + 2 * 440 * TickMs + 100);
    const auto& log = run->ToneLog();
    ASSERT_GE(log.size(), 42u);
    ASSERT_EQ(log[0].TimeMs, 100u) << "the first tick plays as soon as the title stands";

    struct Entry {
        int Number;
        unsigned Hz;
        std::uint64_t Ticks;
    };
    // Each consecutive pair of entries differs, so every entry is one change.
    const Entry checked[] = {{1, 523, 11}, {2, 659, 11}, {4, 880, 6}, {5, 934, 16}, {21, 1246, 16},
                             {33, 784, 6}, {34, 0, 11},  {35, 784, 16}, {39, 698, 16}, {40, 0, 11}};
    for (const Entry& entry : checked) {
        const std::size_t i = static_cast<std::size_t>(entry.Number - 1);
        EXPECT_EQ(log[i].Tone.Hz, entry.Hz) << "entry " << entry.Number;
        EXPECT_EQ(log[i + 1].TimeMs - log[i].TimeMs, entry.Ticks * TickMs) << "entry " << entry.Number;
    }
    for (int rest : {34, 36, 38, 40}) EXPECT_EQ(log[static_cast<std::size_t>(rest - 1)].Tone, SpeakerState{}) << rest;

    // After entry 40 the tune begins again with entry 1, one pass later.
    EXPECT_EQ(log[40].Tone.Hz, 523u);
    EXPECT_EQ(log[40].TimeMs, 100 + 440 * TickMs);
    EXPECT_EQ(log[41].Tone.Hz, 659u);
}

TEST_F(TitleTune, EveryTitleScreenStartsTheTuneFromItsFirstNote) {
    // A game started at 1000 and abandoned with ESC on level 1 goes straight
    // back to the title.
    RunProgramWith("100:x,1000:x,3000:esc", 6000);
    const auto& log = run->ToneLog();
    const std::size_t again = TuneStart(log, 3000);
    ASSERT_LT(again + 1, log.size());
    EXPECT_EQ(log[again - 1].Tone, SpeakerState{}) << "the title screen ends silent";
    EXPECT_EQ(log[again + 1].Tone.Hz, 659u);
    EXPECT_EQ(log[again + 1].TimeMs - log[again].TimeMs, 11 * TickMs);
}

TEST_F(TitleTune, KeyDuringTheFirstTickStillLetsOneTickPlay) {
    RunProgramWith("100:x,110:esc");
    const auto& log = run->ToneLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Tone.Hz, 523u);
    EXPECT_EQ(log[1].TimeMs, 132u) << "the key is seen after the tick's delay";
    EXPECT_EQ(log[1].Tone, SpeakerState{});
}

using Fanfare = GameTest;

TEST_F(Fanfare, SixNotesInNineHundredMillisecondsEndingSilentWithKeysStillWaiting) {
    Schedule("100:K,800:y");
    bool keysWaited = false;
    run->Run([&] {
        PlayFanfare();
        keysWaited = KeyPressed() && ReadKey() == 'K' && ReadKey() == 'y';
    });
    const std::vector<std::pair<std::uint64_t, unsigned>> expected = {
        {0, 523}, {90, 659}, {180, 784}, {270, 659}, {360, 784}, {450, 1046}, {900, 0}};
    const auto& log = run->ToneLog();
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].TimeMs, expected[i].first) << i;
        EXPECT_EQ(log[i].Tone.Hz, expected[i].second) << i;
    }
    EXPECT_TRUE(keysWaited);
}
