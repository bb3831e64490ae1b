// SPDX-License-Identifier: MIT
// The headless host's virtual time: delays, jumps to scripted keys, keys
// arriving together, shots at exact times, the time limit, pauses and the
// ends of a run.

#include <string>
#include <tuple>
#include <vector>

#include "hosts/common/frame_text.h"
#include "hosts/common/key_names.h"
#include "machine/frame.h"
#include "services/console.h"
#include "support/machine_fixture.h"

namespace {

using HeadlessTest = MachineTest;

// Dereferences the result of PrintableKey without a check, so pass only characters that it has a
// key for. ESC goes in as EscKey instead.
KeyStroke Char(char c) { return *PrintableKey(c); }

TEST_F(HeadlessTest, TimeMovesOnlyThroughDelays) {
    std::vector<std::uint64_t> seen;
    Run([&] {
        seen.push_back(run().Now());
        Write("text takes no time");
        Sound(440);
        seen.push_back(run().Now());
        // 12 + 32 gives the 44 expected below; the second reading is still 0 because Write and
        // Sound leave the clock alone.
        Delay(12);
        Delay(32);
        seen.push_back(run().Now());
    });
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 0, 44}));
}

TEST_F(HeadlessTest, KeysWithTheSameTimeArriveTogetherInTheOrderGiven) {
    // Five times, ten keys each, given interleaved and out of time order:
    // enough keys that only a stable ordering keeps each time's keys in
    // the order given.
    const std::uint64_t times[] = {500, 300, 900, 100, 700};
    std::vector<ScheduledKey> keys;
    // The inner loop runs over the times, so keys of one time lie five entries apart in the
    // script: 'a' at 500, 300, 900, 100, 700, then 'b' at the same five.
    for (char letter = 'a'; letter < 'a' + 10; ++letter)
        for (const std::uint64_t t : times) keys.push_back({t, Char(letter)});
    keys.push_back({500, EscKey});  // as in "500:esc,500:K"
    keys.push_back({500, Char('K')});
    run().ScheduleKeys(keys);
    std::string read;
    std::vector<std::uint64_t> readAt;
    Run([&] {
        // Reads exactly the 52 scheduled keys (5 times 10, plus ESC and K); one more ReadKey would
        // find the script empty and end the run.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            read.push_back(static_cast<char>(ReadKey()));
            readAt.push_back(run().Now());
        }
    });
    const std::string group = "abcdefghij";
    EXPECT_EQ(read, group + group + group + "\x1b" "K" + group + group);
    std::vector<std::uint64_t> expectedAt;
    // ESC and K make twelve keys at 500, against ten at each other time. They come last in that
    // group, because they were added after its letters.
    for (const std::uint64_t t : {100, 300, 500, 700, 900}) expectedAt.insert(expectedAt.end(), t == 500 ? 12 : 10, t);
    EXPECT_EQ(readAt, expectedAt);
}

TEST_F(HeadlessTest, KeysAtTimeZeroAreWaitingWhenTheProgramStarts) {
    const ScheduledKey keys[] = {{0, Char('z')}};
    run().ScheduleKeys(keys);
    bool waiting = false;
    // Looks into the queue itself, before any Delay or ReadKey could move the clock, so the key
    // must have been delivered by the start of the run.
    Run([&] { waiting = !machine().Keys.Empty(); });
    EXPECT_TRUE(waiting);
}

TEST_F(HeadlessTest, ATightPollingLoopJumpsToTheNextKey) {
    const ScheduledKey keys[] = {{900, Char('y')}};
    run().ScheduleKeys(keys);
    long polls = 0;
    int code = 0;
    Run([&] {
        while (!KeyPressed()) ++polls;
        code = ReadKey();
    });
    EXPECT_EQ(code, 'y');
    // The clock lands exactly on the key's time although the program never calls Delay; the
    // polling alone brought it there.
    EXPECT_EQ(run().Now(), 900u);
    // The poll that gives up waits for the key and then finds it.
    EXPECT_EQ(polls, PollsBeforeWaitingForKey - 1);
}

TEST_F(HeadlessTest, APollingLoopWithNoKeysLeftEndsTheRun) {
    const RunOutcome outcome = Run([] {
        // Moves the clock off zero first, so that the 40 below shows the run ending at the time
        // the polling began.
        Delay(40);
        while (!KeyPressed()) {
        }
    });
    EXPECT_EQ(outcome.End, RunEnd::OutOfKeys);
    EXPECT_EQ(outcome.TimeMs, 40u);
}

TEST_F(HeadlessTest, TheTimeLimitStopsDelaysAndJumpsAlike) {
    run().StopAt(1000);
    const RunOutcome delays = Run([] {
        // 1000 is no multiple of 12: 83 delays reach 996 and the next would end at 1008, so the
        // limit has to cut a delay short.
        for (;;) Delay(12);
    });
    EXPECT_EQ(delays.End, RunEnd::UntilReached);
    EXPECT_EQ(delays.TimeMs, 1000u);

    // The first run has used up its time, so the jump needs a new one, with its limit set again.
    StartFreshRun();
    const ScheduledKey keys[] = {{5000, EscKey}};
    run().ScheduleKeys(keys);
    run().StopAt(1000);
    const RunOutcome jump = Run([] { ReadKey(); });
    EXPECT_EQ(jump.End, RunEnd::UntilReached);
    EXPECT_EQ(jump.TimeMs, 1000u);
}

TEST_F(HeadlessTest, TheProgramsEndAndStatusAreReportedAndTheSpeakerFallsSilent) {
    const RunOutcome outcome = Run([] {
        Sound(500);
        Delay(250);
        Halt(7);
    });
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 7);
    EXPECT_EQ(outcome.TimeMs, 250u);
    EXPECT_EQ(machine().Speaker, SpeakerState{});
    // The program never calls NoSound; the entry at 250 comes from the end of the run, which
    // switches off the tone begun at 0.
    EXPECT_EQ(run().SoundLogText(), "0 500\n250 0\n");
}

// Each shot records its time and the first text line it saw.
class ShotTest : public HeadlessTest {
protected:
    // Must be called before Run, which takes the shots as its clock passes them. The lambda holds
    // ms by value, since it outlives this call.
    void Shoot(std::uint64_t ms) {
        run().AtTime(ms, [this, ms](const Frame& frame) {
            shots_.push_back(std::to_string(ms) + ":" + TextFrameLines(frame.Text())[0]);
        });
    }
    // Filled in the order in which the shots are taken; a shot that never happens leaves no entry,
    // so comparing the whole list also proves absence.
    std::vector<std::string> shots_;
};

TEST_F(ShotTest, AShotShowsTheScreenAsItStandsAtItsTime) {
    for (std::uint64_t ms : {50, 100, 150, 250}) Shoot(ms);
    Run([] {
        Write("A");
        Delay(100);
        Write("B");  // at 100, before the clock moves on
        Delay(100);
        Write("C");
        Delay(100);
    });
    // A shot due at 100 waits until the clock is about to leave 100, so it includes the B written
    // at that moment. The one at 250 falls inside the third delay and sees the C written at 200.
    EXPECT_EQ(shots_, (std::vector<std::string>{"50:A", "100:AB", "150:AB", "250:ABC"}));
}

TEST_F(ShotTest, ShotsAreTakenInsideAJumpToTheNextKey) {
    const ScheduledKey keys[] = {{1000, Char('k')}};
    run().ScheduleKeys(keys);
    Shoot(500);
    Shoot(1000);
    Run([] {
        Write("wait");
        ReadKey();
        Write("ed");
        // The program ends at 1000, the very time of the second shot, which is still taken and
        // shows the text written after the key.
        Halt(0);
    });
    EXPECT_EQ(shots_, (std::vector<std::string>{"500:wait", "1000:waited"}));
}

TEST_F(ShotTest, WhenTheScriptRunsDryTheScreenStandsStillUpToTheLimit) {
    run().StopAt(3000);
    Shoot(2000);
    Shoot(3000);
    Shoot(3001);
    const RunOutcome outcome = Run([] {
        Write("still");
        ReadKey();
    });
    EXPECT_EQ(outcome.End, RunEnd::OutOfKeys);
    // The run itself ends at 0, where ReadKey finds no key to wait for; the shots up to the limit
    // of 3000 are still taken, and the one at 3001 is not.
    EXPECT_EQ(outcome.TimeMs, 0u);
    EXPECT_EQ(shots_, (std::vector<std::string>{"2000:still", "3000:still"}));
}

TEST_F(ShotTest, NoShotAfterTheProgramEndedOrTheLimit) {
    run().StopAt(200);
    Shoot(200);
    Shoot(201);
    Run([] {
        for (;;) {
            Write("x");
            Delay(100);
        }
    });
    // The x's are written at 0 and 100. The second Delay reaches the limit at 200 and does not
    // return, so there is no third x.
    EXPECT_EQ(shots_, (std::vector<std::string>{"200:xx"}));
}

// The Pause key in a script: the game's time stands still from the pause to
// the next key, which ends it and is not read; the speaker is silent
// meanwhile; shots see the screen standing still.
TEST_F(ShotTest, APauseHoldsTheGameUntilTheNextKeyWhichItDoesNotGet) {
    // The second pause key, at 70, neither ends the pause begun at 50 nor starts another; the x at
    // 1050 ends it, 1000 ms after it began.
    ScheduledKey keys[] = {{50, {}, true}, {70, {}, true}, {1050, Char('x')}, {1100, Char('y')}};
    run().ScheduleKeys(keys);
    for (std::uint64_t ms : {49, 500, 1099, 1100}) Shoot(ms);
    std::uint64_t delayEnded = 0;
    std::string read;
    Run([&] {
        Write("A");
        Sound(440);
        Delay(100);  // paused after 50 of its 100 ms, for 1000 ms
        delayEnded = run().Now();
        Write("B");
        while (KeyPressed()) read.push_back(static_cast<char>(ReadKey()));
        Delay(10);
    });
    EXPECT_EQ(delayEnded, 1100u) << "the delay's last 50 ms ran after the pause";
    EXPECT_EQ(read, "y") << "the key that ended the pause went to no one";
    // The pause silences the tone at 50 and its end restores it at 1050. The last entry is the end
    // of the run: 1100 plus the final Delay of 10.
    EXPECT_EQ(run().SoundLogText(), "0 440\n50 0\n1050 440\n1110 0\n");
    EXPECT_EQ(shots_, (std::vector<std::string>{"49:A", "500:A", "1099:A", "1100:AB"}));
}

TEST_F(HeadlessTest, APauseInAWaitForAKeyHoldsItAndItsEndingKeyIsNotRead) {
    const ScheduledKey keys[] = {{200, {}, true}, {900, Char('a')}, {1000, Char('b')}};
    run().ScheduleKeys(keys);
    int code = 0;
    // The wait is paused at 200, the a at 900 only ends the pause, and the same ReadKey goes on
    // waiting until the b at 1000.
    Run([&] { code = ReadKey(); });
    EXPECT_EQ(code, 'b');
    EXPECT_EQ(run().Now(), 1000u);
}

TEST_F(HeadlessTest, APauseThatNoKeyEndsEndsTheRunAtTheLimitOrForWantOfKeys) {
    const ScheduledKey dry[] = {{30, {}, true}};
    run().ScheduleKeys(dry);
    const RunOutcome outOfKeys = Run([] {
        for (;;) Delay(12);
    });
    EXPECT_EQ(outOfKeys.End, RunEnd::OutOfKeys);
    // The pause strikes inside the third delay, which runs from 24 to 36. With no key left to end
    // it, the run stops there and then.
    EXPECT_EQ(outOfKeys.TimeMs, 30u);

    StartFreshRun();
    // Here a key could end the pause, but only at 5000, so the clock runs on to the limit instead
    // of stopping at 30.
    const ScheduledKey late[] = {{30, {}, true}, {5000, EscKey}};
    run().ScheduleKeys(late);
    run().StopAt(2000);
    const RunOutcome limit = Run([] {
        for (;;) Delay(12);
    });
    EXPECT_EQ(limit.End, RunEnd::UntilReached);
    EXPECT_EQ(limit.TimeMs, 2000u);
}

// The run ends at the limit before a pause at the limit or after it would
// hold the game: the tone that sounded is still on in the log.
TEST_F(HeadlessTest, APauseAtTheLimitComesAfterTheRun) {
    const struct {
        std::uint64_t PauseMs;
        std::string SoundLog;
    } cases[] = {
        {1999, "0 440\n1999 0\n"},
        {2000, "0 440\n"},
        {2001, "0 440\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PauseMs);
        StartFreshRun();
        // The ESC at 5000 is never reached; it is there so that the pause at 1999 is held until
        // the limit rather than ending the run for want of keys.
        const ScheduledKey keys[] = {{c.PauseMs, {}, true}, {5000, EscKey}};
        run().ScheduleKeys(keys);
        run().StopAt(2000);
        const RunOutcome outcome = Run([] {
            Sound(440);
            for (;;) Delay(12);
        });
        EXPECT_EQ(outcome.End, RunEnd::UntilReached);
        EXPECT_EQ(outcome.TimeMs, 2000u);
        EXPECT_EQ(run().SoundLogText(), c.SoundLog);
    }
}

TEST_F(HeadlessTest, TheSameScriptGivesTheSameRun) {
    auto program = [] {
        for (int i = 0;; ++i) {
            // The tone repeats every 11 rounds, the delay every 5 and the silence every 4, so the
            // whole pattern does not recur before round 220, far beyond where this run ends.
            Sound(static_cast<unsigned>(200 + 37 * (i % 11)));
            Delay(static_cast<unsigned>(3 + i % 5));
            // Five rounds of delays take 3+4+5+6+7 = 25 ms, so 65 rounds reach 325 and the next
            // three 328, 332 and 337, where the ESC of 333 is found. The a of 90 is read and
            // dropped.
            if (KeyPressed() && ReadKey() == 27) Halt(0);
            if (i % 4 == 0) NoSound();
            WriteLn(std::to_string(i));
        }
    };
    const ScheduledKey keys[] = {{90, Char('a')}, {333, EscKey}};
    auto once = [&] {
        // The new run has to come before the script, so that the keys are scheduled on the run
        // that will use them.
        StartFreshRun();
        run().ScheduleKeys(keys);
        const RunOutcome outcome = Run(program);
        return std::tuple{outcome.TimeMs, run().SoundLogText(), run().TextLog(), run().RenderSound(48000)};
    };
    const auto first = once();
    const auto second = once();
    EXPECT_GE(std::get<0>(first), 333u) << "ends at the first Delay that ends after ESC";
    EXPECT_LT(std::get<0>(first), 340u);
    // Guards the comparison below: two empty sound logs would be equal as well.
    EXPECT_FALSE(std::get<1>(first).empty());
    EXPECT_EQ(first, second);
}

}  // namespace
