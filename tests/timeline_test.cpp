// SPDX-License-Identifier: MIT
// The rules of time that every host keeps (hosts/common/timeline.h), on a
// clock of the test's own: the chain of delays against late wakes and
// clamped timers, the stamping of tone changes, where keys reach the game
// and what a full buffer drops, the order of keys with the same time, and
// the pause. Then the same rules through the headless host, whose clock is
// the virtual time itself.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/common/key_names.h"
#include "hosts/common/timeline.h"
#include "machine/host.h"
#include "machine/keys.h"
#include "services/console.h"
#include "hosts/headless/headless_run.h"

namespace {

KeyStroke Char(char c) { return *PrintableKey(c); }

// One step of a host on the test's clock: at `Now` the game asks for a
// delay of `Ms` (or, with KeyWait, waits for a key that comes `Ms` later);
// the timeline answers with a wait.
struct Step {
    double Now;
    unsigned Ms;
    double Wait;  // expected; for a key wait unused
    bool KeyWait = false;
};

struct PaceCase {
    const char* Name;
    double MinWaitMs;
    std::vector<Step> Steps;
    std::uint64_t VirtualMs;  // the game's time after the steps
};
void PrintTo(const PaceCase& row, std::ostream* out) { *out << row.Name; }

class TimelinePace : public testing::TestWithParam<PaceCase> {};

TEST_P(TimelinePace, WaitsOnlyWhileTheGameIsAheadOfItsChainOfDelays) {
    const PaceCase& c = GetParam();
    GameTimeline timeline(c.MinWaitMs);
    for (std::size_t i = 0; i < c.Steps.size(); ++i) {
        const Step& step = c.Steps[i];
        if (step.KeyWait) {
            timeline.BeginKeyWait();
            timeline.EndKeyWait(step.Ms);
            continue;
        }
        EXPECT_DOUBLE_EQ(timeline.BeginDelay(step.Now, step.Ms), step.Wait) << "step " << i;
        timeline.EndDelay(step.Ms);
    }
    EXPECT_EQ(timeline.Now(), c.VirtualMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelinePace,
    testing::Values(
        PaceCase{"OnTime", 0, {{100, 10, 10}, {110, 10, 10}, {120, 5, 5}}, 25},
        // The wait ended 8 ms late at 118: the next delay is made up at
        // once, and the one after waits only what is left: 125 - 118.5.
        PaceCase{"LateWakeIsCaughtUp", 0, {{100, 10, 10}, {118, 5, 0}, {118.5, 10, 6.5}}, 25},
        // Lateness never adds up: a hundred late wakes of 3 ms, and the
        // chain still ends where the sum of the delays does.
        PaceCase{"LatenessDoesNotAddUp", 0, {{0, 4, 4}, {7, 4, 1}, {11, 4, 1}, {15, 4, 1}, {19.5, 1, 0}, {19.5, 3, 0.5}}, 20},
        // Behind by 30 ms, or by exactly the bound: still one chain.
        PaceCase{"ThirtyBehindCatchesUp", 0, {{0, 10, 10}, {40, 10, 0}, {40, 10, 0}, {40, 20, 10}}, 50},
        PaceCase{"AtTheBoundCatchesUp", 0, {{0, 10, 10}, {260, 10, 0}}, 20},
        // Behind by more (the machine was suspended): a new chain, not a
        // rush through a quarter of a second of the game.
        PaceCase{"BeyondTheBoundStartsAfresh", 0, {{0, 10, 10}, {260.5, 10, 10}}, 20},
        // A wait for a key is no part of the chain.
        PaceCase{"AKeyWaitStartsAfresh", 0, {{0, 10, 10}, {10, 300, 0, true}, {100, 10, 10}}, 320},
        // A delay of no time is no new moment, but it keeps the chain.
        PaceCase{"ADelayOfNoTime", 0, {{0, 10, 10}, {12, 0, 0}, {12, 10, 8}}, 20},
        // A page: a timer shorter than the least wait is not set; the time
        // is not lost but waited at the next delay. Exactly the least wait
        // is worth a timer.
        PaceCase{"PageWaitsTheLeastWait", 10, {{0, 10, 10}}, 10},
        PaceCase{"PageSkipsLessThanTheLeastWait", 10, {{0, 2, 0}, {0.5, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 11}}, 12},
        PaceCase{"PageBehindDoesNotWait", 10, {{0, 20, 20}, {35, 2, 0}, {35, 30, 17}}, 52},
        PaceCase{"KeyWaitedTimeIsWholeMsAndAtLeastOne", 0, {{0, 0, 0, true}, {0, 2, 0, true}}, 3}),
    [](const testing::TestParamInfo<PaceCase>& row) { return std::string(row.param.Name); });

struct ToneCase {
    const char* Name;
    double MinWaitMs;
    std::vector<Step> Delays;  // before the tone change
    bool KeyWaitAfter;
    double ChangeAt;
    double StampedAt;
};
void PrintTo(const ToneCase& row, std::ostream* out) { *out << row.Name; }

class TimelineTones : public testing::TestWithParam<ToneCase> {};

TEST_P(TimelineTones, AToneChangeBelongsToWhereTheDelaysHaveGot) {
    const ToneCase& c = GetParam();
    GameTimeline timeline(c.MinWaitMs);
    for (const Step& step : c.Delays) timeline.BeginDelay(step.Now, step.Ms);
    if (c.KeyWaitAfter) timeline.BeginKeyWait();
    EXPECT_DOUBLE_EQ(timeline.StampTone(c.ChangeAt), c.StampedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineTones,
    testing::Values(
        ToneCase{"BeforeAnyDelayNow", 0, {}, false, 50, 50},
        // Sound; Delay(3) that woke 2 ms late; NoSound: 3 ms of sound.
        ToneCase{"LateWakeKeepsTheNoteLength", 0, {{100, 3, 0}}, false, 105, 103},
        // A game that drew for long after its delay sounds at most
        // MaxToneStampAgeMs back.
        ToneCase{"LongDrawingIsClamped", 0, {{100, 3, 0}}, false, 140, 140 - GameTimeline::MaxToneStampAgeMs},
        ToneCase{"ClampIsTenMs", 0, {{100, 3, 0}}, false, 113.5, 103.5},
        // The window never stamps ahead of its clock...
        ToneCase{"WindowNeverAhead", 0, {{100, 3, 0}}, false, 102, 102},
        // ...a page that did not wait a short delay is ahead by at most its
        // least wait.
        ToneCase{"PageAheadByAtMostTheLeastWait", 10, {{100, 3, 0}}, false, 100, 103},
        ToneCase{"PageFarAheadClamped", 10, {{100, 30, 0}}, false, 100, 110},
        ToneCase{"AfterAKeyWaitNow", 0, {{100, 3, 0}}, true, 105, 105}),
    [](const testing::TestParamInfo<ToneCase>& row) { return std::string(row.param.Name); });

// After a wait for a key the title starts its note, draws for 5 ms, then
// waits a tick: the tick ends 32 ms after the note began, not after the
// drawing, as in the game's own time.
TEST(GameTimeline, ANoteStartedOutsideAChainBeginsOne) {
    GameTimeline timeline;
    timeline.BeginKeyWait();
    timeline.EndKeyWait(1000);
    EXPECT_DOUBLE_EQ(timeline.StampTone(1000), 1000);
    EXPECT_DOUBLE_EQ(timeline.BeginDelay(1005, 32), 27);
    timeline.EndDelay(32);
    EXPECT_DOUBLE_EQ(timeline.StampTone(1032), 1032);
}

TEST(GameTimeline, TheNthEmptyPollIsAWaitForAKeyForEveryHost) {
    GameTimeline timeline;
    for (int round = 0; round < 2; ++round) {
        for (int poll = 1; poll < PollsBeforeWaitingForKey; ++poll) ASSERT_FALSE(timeline.EmptyPoll()) << poll;
        EXPECT_TRUE(timeline.EmptyPoll()) << "round " << round;
    }
    for (int poll = 1; poll < PollsBeforeWaitingForKey; ++poll) timeline.EmptyPoll();
    timeline.ResetPolls();
    EXPECT_FALSE(timeline.EmptyPoll()) << "a key or a delay starts the count again";
    timeline.BeginDelay(0, 1);
    for (int poll = 1; poll < PollsBeforeWaitingForKey; ++poll) ASSERT_FALSE(timeline.EmptyPoll());
    EXPECT_TRUE(timeline.EmptyPoll());
}

TEST(GameTimeline, KeysAreStampedAtTheVirtualTimeAndAFullBufferDropsWhatIsRecorded) {
    Machine machine;
    GameTimeline timeline;
    timeline.Record(true);
    timeline.BeginDelay(0, 40);
    EXPECT_TRUE(timeline.EndDelay(40));
    std::vector<KeyStroke> typed;
    for (int i = 0; i < 20; ++i) typed.push_back(Char(static_cast<char>('a' + i)));
    timeline.DeliverKeys(machine, typed);
    EXPECT_EQ(machine.Keys.Count(), KeyBuffer::Capacity) << "the PC's buffer keeps 15 and drops the rest";
    ASSERT_EQ(timeline.Recording().size(), typed.size()) << "a replay offers the dropped keys too, and drops them";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(timeline.Recording()[i], (ScheduledKey{40, typed[i]})) << i;
    }
    EXPECT_FALSE(timeline.EndDelay(0)) << "no key reaches the game at a delay of no time";
    GameTimeline unrecorded;
    unrecorded.DeliverKeys(machine, typed);
    EXPECT_TRUE(unrecorded.Recording().empty());
}

// A recording stops at the most keys a key file may hold: what it writes,
// every reader reads.
TEST(GameTimeline, TheRecordingStopsAtTheMostKeysAKeyFileHoldsAndStaysReadable) {
    Machine machine;
    GameTimeline timeline;
    timeline.Record(true);
    // One short of the bound, then the bound and two more in one hand-over.
    const std::vector<KeyStroke> most(MaxScriptKeys - 1, Char('a'));
    timeline.DeliverKeys(machine, most);
    EXPECT_FALSE(timeline.RecordingFull());
    EXPECT_EQ(timeline.RecordingRoom(), 1u);
    const std::vector<KeyStroke> three{Char('b'), Char('c'), Char('d')};
    timeline.DeliverKeys(machine, three);
    EXPECT_TRUE(timeline.RecordingFull());
    EXPECT_EQ(timeline.RecordingRoom(), 0u);
    ASSERT_EQ(timeline.Recording().size(), MaxScriptKeys);
    EXPECT_EQ(timeline.Recording().back().Key, Char('b'));
    std::vector<ScheduledKey> read;
    const auto error = ParseKeyFile(RecordingText("a test", timeline.Recording(), timeline.Now()), read);
    EXPECT_FALSE(error) << *error;
    EXPECT_EQ(read.size(), MaxScriptKeys);
}

struct DueCase {
    const char* Name;
    std::vector<ScheduledKey> Keys;
    std::uint64_t By;
    std::string Taken;  // the keys taken by `By`, pauses as '|'
};
void PrintTo(const DueCase& row, std::ostream* out) { *out << row.Name; }

class KeyScheduleDue : public testing::TestWithParam<DueCase> {};

TEST_P(KeyScheduleDue, TakesTheKeysDueInTimeOrderThoseOfOneTimeAsGiven) {
    const DueCase& c = GetParam();
    KeySchedule schedule(c.Keys);
    std::string taken;
    while (const ScheduledKey* key = schedule.TakeDue(c.By)) {
        taken.push_back(key->Pause ? '|' : static_cast<char>(key->Key.Char));
    }
    EXPECT_EQ(taken, c.Taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyScheduleDue,
    testing::Values(DueCase{"AKeyAtTheMomentIsDue", {{100, Char('a')}}, 100, "a"},
                    DueCase{"AKeyAfterIsNot", {{101, Char('a')}}, 100, ""},
                    DueCase{"SameTimeInTheOrderGiven",
                            {{300, Char('c')}, {200, Char('x')}, {300, Char('a')}, {200, Char('y')}, {300, Char('b')}},
                            300,
                            "xycab"},
                    DueCase{"APauseIsTakenInItsPlace", {{50, Char('a')}, {50, {}, true}, {50, Char('b')}}, 50, "a|b"}),
    [](const testing::TestParamInfo<DueCase>& row) { return std::string(row.param.Name); });

TEST(KeySchedule, KeysAddedLaterSortAmongThoseNotTakenYet) {
    KeySchedule schedule(std::vector<ScheduledKey>{{100, Char('a')}, {300, Char('c')}});
    ASSERT_NE(schedule.TakeDue(100), nullptr);
    const ScheduledKey more[] = {{300, Char('d')}, {200, Char('b')}, {50, Char('z')}};
    schedule.Add(more);
    std::string taken;
    while (const ScheduledKey* key = schedule.TakeDue(1000)) taken.push_back(static_cast<char>(key->Key.Char));
    EXPECT_EQ(taken, "zbcd");
}

TEST(KeySchedule, APauseEndsAtTheNextKeyThatIsNoPauseWhichIsTaken) {
    KeySchedule schedule(std::vector<ScheduledKey>{{10, {}, true}, {20, {}, true}, {90, Char('e')}, {95, Char('f')}});
    const ScheduledKey* pause = schedule.TakeDue(10);
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->Pause);
    const ScheduledKey* end = schedule.TakePauseEnd();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(*end, (ScheduledKey{90, Char('e')}));
    EXPECT_EQ(schedule.Next(), (ScheduledKey{95, Char('f')}));
    schedule.TakeNext();
    EXPECT_TRUE(schedule.Done());
    KeySchedule dry(std::vector<ScheduledKey>{{10, {}, true}, {20, {}, true}});
    ASSERT_NE(dry.TakeDue(10), nullptr);
    EXPECT_EQ(dry.TakePauseEnd(), nullptr);
}

TEST(HoldPaused, TheSpeakerIsSilentWhileHeldAndTheToneComesBack) {
    const SpeakerState sounding{.Divisor = 2712, .Hz = 440};
    std::vector<std::string> events;
    const auto tone = [&](const SpeakerState& s) { events.push_back("tone " + std::to_string(s.Hz)); };
    HoldPaused(sounding, tone, [&] { events.push_back("held"); });
    EXPECT_EQ(events, (std::vector<std::string>{"tone 0", "held", "tone 440"}));
    events.clear();
    HoldPaused(SpeakerState{}, tone, [&] { events.push_back("held"); });
    EXPECT_EQ(events, (std::vector<std::string>{"held"})) << "a silent speaker is left alone";
    events.clear();
    EXPECT_THROW(HoldPaused(sounding, tone, [] { throw HostStop{}; }), HostStop);
    EXPECT_EQ(events, (std::vector<std::string>{"tone 0"})) << "a run stopped in a pause stays silent";
}

// The same rules through the headless host: a game's waits, the keys of a
// script, and the virtual time at which the game read each key.
class Reader {
public:
    explicit Reader(const HeadlessRun& run) : run_(run) {}
    void Note(int code) { read_ += static_cast<char>(code) + std::string("@") + std::to_string(run_.Now()) + ' '; }
    void ReadWaiting() {
        while (KeyPressed()) Note(ReadKey());
    }
    void Say(const std::string& text) { read_ += text; }
    const std::string& Read() const { return read_; }

private:
    const HeadlessRun& run_;
    std::string read_;
};

struct DeliveryCase {
    const char* Name;
    std::vector<ScheduledKey> Keys;
    std::uint64_t UntilMs;
    std::function<void(Reader&)> Game;
    std::string Read;   // "key@ms ..."
    std::uint64_t EndMs;
    std::string Sound;  // the sound log, when the case is about it
};
void PrintTo(const DeliveryCase& row, std::ostream* out) { *out << row.Name; }

class HeadlessDelivery : public testing::TestWithParam<DeliveryCase> {};

TEST_P(HeadlessDelivery, KeysReachTheGameWhereEveryHostDeliversThem) {
    const DeliveryCase& c = GetParam();
    HeadlessRun run({.Keys = c.Keys, .UntilMs = c.UntilMs, .KeepToneLog = true});
    Reader reader(run);
    const RunOutcome outcome = run.Run([&] { c.Game(reader); });
    EXPECT_EQ(reader.Read(), c.Read);
    EXPECT_EQ(outcome.TimeMs, c.EndMs);
    if (!c.Sound.empty()) {
        EXPECT_EQ(run.SoundLogText(), c.Sound);
    }
}

std::vector<ScheduledKey> Letters(std::uint64_t at, int count) {
    std::vector<ScheduledKey> keys;
    for (int i = 0; i < count; ++i) keys.push_back({at, Char(static_cast<char>('a' + i))});
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessDelivery,
    testing::Values(
        // A key at the very end of a delay is the game's there.
        DeliveryCase{"EndOfADelay", {{100, Char('a')}}, 1000,
                     [](Reader& r) { Delay(100); r.ReadWaiting(); Delay(50); }, "a@100 ", 150, ""},
        DeliveryCase{"InsideADelayAtItsEnd", {{60, Char('a')}, {99, Char('b')}}, 1000,
                     [](Reader& r) { Delay(100); r.ReadWaiting(); }, "a@100 b@100 ", 100, ""},
        DeliveryCase{"AfterTheDelayAtTheNext", {{101, Char('a')}}, 1000,
                     [](Reader& r) { Delay(100); r.ReadWaiting(); Delay(10); r.ReadWaiting(); }, "a@110 ", 110, ""},
        DeliveryCase{"DelayOfNoTime", {{100, Char('a')}}, 1000,
                     [](Reader& r) { Delay(100); Delay(0); r.ReadWaiting(); }, "a@100 ", 100, ""},
        DeliveryCase{"AKeyWait", {{700, Char('k')}}, 1000, [](Reader& r) { r.Note(ReadKey()); }, "k@700 ", 700, ""},
        // A loop that polls without delays waits for a key at the N-th poll,
        // which finds it.
        DeliveryCase{"TheNthPoll", {{900, Char('y')}}, 5000,
                     [](Reader& r) {
                         int polls = 0;
                         while (!KeyPressed()) ++polls;
                         r.Note(ReadKey());
                         r.Say(std::to_string(polls));
                     },
                     "y@900 " + std::to_string(PollsBeforeWaitingForKey - 1), 900, ""},
        DeliveryCase{"AFullBufferDrops", Letters(10, 18), 1000, [](Reader& r) { Delay(10); r.ReadWaiting(); },
                     "a@10 b@10 c@10 d@10 e@10 f@10 g@10 h@10 i@10 j@10 k@10 l@10 m@10 n@10 o@10 ", 10, ""},
        // A pause inside a delay holds it: its time runs on after the pause.
        DeliveryCase{"PauseInADelay", {{40, {}, true}, {540, Char('x')}, {560, Char('y')}}, 2000,
                     [](Reader& r) { Sound(440); Delay(100); r.ReadWaiting(); NoSound(); }, "y@600 ", 600,
                     "0 440\n40 0\n540 440\n600 0\n"},
        DeliveryCase{"PauseInAKeyWait", {{200, {}, true}, {900, Char('a')}, {1000, Char('b')}}, 2000,
                     [](Reader& r) { r.Note(ReadKey()); }, "b@1000 ", 1000, ""},
        // A pause whose end comes at the limit holds the game, silent, to it.
        DeliveryCase{"PauseEndingAtTheLimit", {{40, {}, true}, {500, Char('x')}, {501, Char('y')}}, 500,
                     [](Reader& r) { Sound(440); Delay(100); r.ReadWaiting(); Delay(1000); }, "", 500,
                     "0 440\n40 0\n"}),
    [](const testing::TestParamInfo<DeliveryCase>& row) { return std::string(row.param.Name); });

}  // namespace
