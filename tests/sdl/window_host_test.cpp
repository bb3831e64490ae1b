// SPDX-License-Identifier: MIT
// The host the game sees in the window, without a window or a sound card
// behind it: keys reach the game only at the ends of delays and in waits for
// a key, on a virtual clock; a pause holds the game and leaves no trace; and
// what is typed, recorded with its times, replays as the same run in the
// headless host. A replay in the window is the same run again.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/program.h"
#include "game/run.h"
#include "game/state.h"
#include "hosts/common/key_names.h"
#include "hosts/common/key_script.h"
#include "hosts/headless/headless_run.h"
#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/window_host.h"
#include "hosts/sdl/window_link.h"
#include "hosts/sdl/window_pause.h"
#include "services/console.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

KeyStroke Char(char c) { return *PrintableKey(c); }

std::vector<KeyStroke> Buffered(Machine& machine) {
    std::vector<KeyStroke> keys;
    while (!machine.Keys.Empty()) keys.push_back(machine.Keys.Pop());
    return keys;
}

struct WindowHostTest : testing::Test {
    WindowLink link;
    Machine machine;
    SpeakerOutput speaker{SpeakerOutput::Card::None};
    WindowHost host{link, speaker, {.Record = true}};
};

TEST_F(WindowHostTest, AKeyTypedDuringADelayIsTheGamesAtItsEnd) {
    // The key comes 20 ms into a delay of 300 ms: well inside it.
    Clock::time_point pressedAt;
    std::thread window([&] {
        std::this_thread::sleep_for(20ms);
        pressedAt = Clock::now();
        link.PostKey(RightKey);
    });
    host.Sleep(machine, 300);
    const Clock::time_point delayEnded = Clock::now();
    window.join();
    ASSERT_LT(pressedAt, delayEnded) << "the key did not come during the delay";
    EXPECT_EQ(Buffered(machine), std::vector<KeyStroke>{RightKey});
    EXPECT_EQ(host.Now(), 300u);
    EXPECT_EQ(host.Recording(), (std::vector<ScheduledKey>{{300, RightKey}}));
}

TEST_F(WindowHostTest, AKeyTypedWhileTheGameDrawsWaitsForTheNextDelaysEnd) {
    host.Sleep(machine, 12);
    link.PostKey(Char('k'));
    // Neither the polls of a play step nor the start of its delay hand it
    // over: the headless host could not have had it there.
    for (int i = 0; i < 50; ++i) host.Poll(machine);
    EXPECT_TRUE(machine.Keys.Empty());
    host.Sleep(machine, 0);
    EXPECT_TRUE(machine.Keys.Empty()) << "a delay of no time is no new moment";
    host.Sleep(machine, 5);
    EXPECT_EQ(Buffered(machine), std::vector<KeyStroke>{Char('k')});
    EXPECT_EQ(host.Recording(), (std::vector<ScheduledKey>{{17, Char('k')}}));
}

TEST_F(WindowHostTest, APollingLoopGetsItsKeyAtThePollWhereTheHeadlessHostJumps) {
    link.PostKey(Char('n'));
    for (int i = 1; i < PollsBeforeWaitingForKey; ++i) host.Poll(machine);
    EXPECT_TRUE(machine.Keys.Empty()) << "a plain poll handed the key over";
    host.Poll(machine);
    EXPECT_EQ(Buffered(machine), std::vector<KeyStroke>{Char('n')});
    EXPECT_EQ(host.Now(), 1u) << "a key that ends a wait comes at least 1 ms after it began";
    EXPECT_EQ(host.Recording(), (std::vector<ScheduledKey>{{1, Char('n')}}));
}

TEST_F(WindowHostTest, AWaitForAKeyAddsTheTimeWaited) {
    host.Sleep(machine, 40);
    std::thread window([&] {
        std::this_thread::sleep_for(150ms);
        link.PostKey(EscKey);
    });
    host.WaitForKey(machine);
    window.join();
    EXPECT_EQ(Buffered(machine), std::vector<KeyStroke>{EscKey});
    const std::uint64_t waited = host.Now() - 40;
    EXPECT_GE(waited, 140u);
    EXPECT_LT(waited, 5000u);
    EXPECT_EQ(host.Recording(), (std::vector<ScheduledKey>{{host.Now(), EscKey}}));
}

TEST_F(WindowHostTest, KeysAreKeptOnlyWhenARecordingIsAskedFor) {
    WindowHost unrecorded(link, speaker);
    link.PostKey(Char('z'));
    unrecorded.Sleep(machine, 5);
    EXPECT_EQ(Buffered(machine), std::vector<KeyStroke>{Char('z')});
    EXPECT_TRUE(unrecorded.Recording().empty());
    EXPECT_EQ(unrecorded.RecordingRoom(), 0u);
    link.PostKey(Char('z'));
    host.Sleep(machine, 5);
    EXPECT_EQ(host.RecordingRoom(), MaxScriptKeys - 1) << "the room is a key file's, less the keys recorded";
}

// The title says nothing of a recording with plenty of room, counts down
// its last keys and says when it is full.
TEST(RecordingNote, CountsDownTheLastKeysAndSaysWhenTheRecordingIsFull) {
    EXPECT_EQ(RecordingNote(MaxScriptKeys), "");
    EXPECT_EQ(RecordingNote(RecordingRoomShown + 1), "");
    EXPECT_EQ(RecordingNote(RecordingRoomShown), "recording: " + std::to_string(RecordingRoomShown) + " keys left");
    EXPECT_EQ(RecordingNote(1), "recording: 1 key left");
    EXPECT_EQ(RecordingNote(0), "recording full");
}

TEST_F(WindowHostTest, TheScreenIsHandedOverOnlyWhenItChanged) {
    Frame shown;
    ChangedRows changed;
    host.Sleep(machine, 0);
    ASSERT_TRUE(link.TakeFrame(shown, changed)) << "the first wait shows the screen";
    host.Sleep(machine, 0);
    EXPECT_FALSE(link.TakeFrame(shown, changed)) << "nothing changed, nothing to show";
    machine.Cell(5, 7).Char = 'Z';
    machine.VideoChanged();
    link.PostKey(EscKey);
    host.WaitForKey(machine);
    changed.Clear();
    ASSERT_TRUE(link.TakeFrame(shown, changed)) << "a wait for a key shows what changed";
    EXPECT_EQ(shown.Text().Cell(5, 7).Char, 'Z');
    EXPECT_TRUE(changed.Has(7));
    EXPECT_FALSE(changed.Has(6));
}

// Pauses the window from its side for `length`, starting `after` from now.
std::thread PauseLater(WindowLink& link, Clock::duration after, Clock::duration length) {
    return std::thread([&link, after, length] {
        std::this_thread::sleep_for(after);
        link.SetPaused(true);
        std::this_thread::sleep_for(length);
        link.SetPaused(false);
    });
}

TEST_F(WindowHostTest, APauseHoldsADelayAndTheClockDoesNotKnowOfIt) {
    link.PostKey(Char('a'));
    // The delay is long enough that the pause falls inside it even when
    // the window's thread is woken late on a busy machine.
    std::thread window = PauseLater(link, 10ms, 300ms);
    const Clock::time_point start = Clock::now();
    host.Sleep(machine, 400);
    const Clock::duration took = Clock::now() - start;
    window.join();
    // Run on through the pause, it would take 400 ms; held, 400 ms and as
    // much of the 300 ms pause as the game's thread saw.
    EXPECT_GE(took, 600ms) << "the delay ran on through the pause";
    EXPECT_EQ(host.Now(), 400u);
    EXPECT_EQ(Buffered(machine), std::vector<KeyStroke>{Char('a')});
    EXPECT_EQ(host.Recording(), (std::vector<ScheduledKey>{{400, Char('a')}}));
}

TEST_F(WindowHostTest, APauseInAWaitForAKeyIsNoTimeWaited) {
    std::thread window = PauseLater(link, 20ms, 600ms);
    std::thread typist([&] {
        std::this_thread::sleep_for(700ms);
        link.PostKey(Char('y'));
    });
    host.WaitForKey(machine);
    window.join();
    typist.join();
    EXPECT_EQ(Buffered(machine), std::vector<KeyStroke>{Char('y')});
    EXPECT_GE(host.Now(), 80u);
    EXPECT_LT(host.Now(), 600u) << "the pause was counted as waiting";
}

// A program written the way the game is, over the console services: play
// steps that poll and delay, drawing without delays, a tight polling loop
// after a flush, a wait for a key, and a long delay in which the key buffer
// fills. It notes each key it reads with the virtual time it read it at.
struct Exercise {
    std::atomic<int> Phase{0};
    std::atomic<bool> Typed{false};  // the keys for the drawing are in
    std::function<std::uint64_t()> Now;
    std::vector<std::string> Log;

    void Note(const std::string& what) { Log.push_back(std::to_string(Now()) + " " + what); }
    void ReadAll() {
        while (KeyPressed()) Note("read " + std::to_string(ReadKey()));
    }
    void operator()() {
        ReadAll();
        Phase = 1;
        for (int step = 0; step < 40; ++step) {
            ReadAll();
            Delay(5);
        }
        Phase = 2;
        Note("drawing");
        // However long it draws, and whatever is typed meanwhile.
        const Clock::time_point until = Clock::now() + 30ms;
        while (Clock::now() < until || !Typed) {
        }
        ReadAll();
        Delay(5);
        ReadAll();
        Phase = 3;
        for (int i = 0; i < 20; ++i) {
            if (KeyPressed()) ReadKey();
        }
        long polls = 0;
        while (!KeyPressed()) ++polls;
        Note("polled " + std::to_string(polls));
        ReadAll();
        Phase = 4;
        Note("waited for " + std::to_string(ReadKey()));
        ReadAll();
        Phase = 5;
        Delay(1000);
        Note("delayed");
        ReadAll();
        Phase = 6;
        Halt(0);
    }
};

// Types into the window at each phase of the exercise.
void TypeInto(WindowLink& link, Exercise& exercise) {
    auto at = [&](int phase) {
        while (exercise.Phase < phase) std::this_thread::sleep_for(1ms);
    };
    auto type = [&](std::string_view keys) {
        for (const char c : keys) link.PostKey(Char(c));
    };
    at(1);
    for (const char c : std::string_view("abc")) {
        std::this_thread::sleep_for(40ms);
        link.PostKey(Char(c));
    }
    link.PostKey(LeftKey);
    at(2);
    type("de");
    exercise.Typed = true;
    at(3);
    std::this_thread::sleep_for(60ms);
    type("f");
    at(4);
    std::this_thread::sleep_for(80ms);
    type("gh");
    at(5);
    std::this_thread::sleep_for(50ms);
    type("ABCDEFGHIJKLMNOPQRST");  // 20 keys for a buffer of 15
}

// Runs `program` in the window host, on a thread of its own as the window
// runs the game, while `type` types into the window from this thread.
// `prepare` sees the run before it starts.
void RunInWindow(WindowHost& host, WindowLink& link, const std::function<void()>& program,
                 const std::function<void()>& type, const std::function<void(ProgramRun&)>& prepare = {}) {
    ProgramRun run(host);
    if (prepare) prepare(run);
    std::atomic<bool> ended{false};
    std::thread game([&] {
        try {
            program();
        } catch (const ProgramHalt&) {
        } catch (const HostStop&) {
        }
        ended = true;
    });
    type();
    const Clock::time_point giveUp = Clock::now() + 60s;
    while (!ended && Clock::now() < giveUp) std::this_thread::sleep_for(5ms);
    if (!ended) link.RequestStop(0);
    game.join();
    EXPECT_TRUE(ended) << "the program did not end";
}

TEST(WindowSession, WhatWasTypedReplaysAsTheSameRunInTheHeadlessHost) {
    Exercise inWindow;
    std::vector<ScheduledKey> recording;
    {
        WindowLink link;
        SpeakerOutput speaker(SpeakerOutput::Card::None);
        WindowHost host(link, speaker, {.Record = true});
        inWindow.Now = [&] { return host.Now(); };
        RunInWindow(host, link, std::ref(inWindow), [&] { TypeInto(link, inWindow); });
        recording = host.Recording();
    }
    Exercise replayed;
    replayed.Typed = true;
    HeadlessRun run({.Keys = recording});
    replayed.Now = [&] { return run.Now(); };
    const RunOutcome outcome = run.Run([&] { replayed(); });
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded) << outcome.Failure;
    EXPECT_EQ(replayed.Log, inWindow.Log);

    // And the exercise did what it is for: keys typed while it drew came at
    // the end of the delay after, not at the poll before it; the tight loop
    // waited; 20 keys typed at once left 15 in the buffer.
    const auto find = [&](const std::string& what) {
        for (const std::string& line : inWindow.Log)
            if (line.ends_with(what)) return std::stoull(line);
        ADD_FAILURE() << "no \"" << what << "\" in the log";
        return 0ull;
    };
    EXPECT_EQ(find(" read " + std::to_string('d')), find(" drawing") + 5);
    EXPECT_GT(find(" read " + std::to_string('f')), find(" read " + std::to_string('e')));
    // (The 'h' typed just after 'g' may come only now, on a busy machine:
    // it then takes a place in the buffer too.)
    const auto delayed = std::find_if(inWindow.Log.begin(), inWindow.Log.end(),
                                      [](const std::string& line) { return line.ends_with(" delayed"); });
    ASSERT_NE(delayed, inWindow.Log.end());
    EXPECT_EQ(std::count_if(delayed, inWindow.Log.end(),
                            [](const std::string& line) { return line.find(" read ") != std::string::npos; }),
              KeyBuffer::Capacity);
    EXPECT_EQ(recording.size(), 3u + 1u + 2u + 1u + 2u + 20u);
}

TEST(WindowSession, AReplayInTheWindowIsTheSameRunAsInTheHeadlessHost) {
    // A key waiting at the start, a pause in the middle of a delay, a pause
    // while the program waits for a key, a burst of keys at one time.
    std::vector<ScheduledKey> keys;
    std::string script = "0:z,30:a,50:pause,90:x,130:left,400:f,500:pause,520:pause,700:y,800:g,801:h";
    for (char c = 'A'; c <= 'T'; ++c) script += std::string(",1200:") + c;
    ASSERT_FALSE(ParseKeyItems(script, keys).has_value());

    Exercise inWindow;
    inWindow.Typed = true;
    {
        WindowLink link;
        SpeakerOutput speaker(SpeakerOutput::Card::None);
        WindowHost host(link, speaker, {.Replay = keys});
        inWindow.Now = [&] { return host.Now(); };
        // Typed keys are not the replay's.
        RunInWindow(host, link, std::ref(inWindow), [&] {
            while (inWindow.Phase < 4) std::this_thread::sleep_for(1ms);
            link.PostKey(Char('q'));
        });
        EXPECT_TRUE(host.Recording().empty()) << "a replay records nothing";
    }
    Exercise replayed;
    replayed.Typed = true;
    HeadlessRun run({.Keys = keys});
    replayed.Now = [&] { return run.Now(); };
    run.Run([&] { replayed(); });
    EXPECT_EQ(inWindow.Log, replayed.Log);
    EXPECT_EQ(inWindow.Log.front(), "0 read " + std::to_string('z'));
}

// The game itself, played in the window host by a typist with real timing:
// the introduction, the title, keys typed during the fanfare (more than the
// buffer holds) and while the level is drawn, turns in play, a pause, ESC
// to leave the game and ESC to leave the program. Its ball steps replay the
// same in the headless host.
TEST(WindowSession, AGamePlayedInTheWindowReplaysBallStepForBallStep) {
    struct Step {
        std::uint64_t TimeMs;
        int Level, Lives, BallX, BallY, PaddleX;
        bool operator==(const Step&) const = default;
    };
    const auto record = [](std::vector<Step>& steps, std::uint64_t now) {
        steps.push_back({now, Game.Level, Game.Lives, Game.BallX, Game.BallY, Game.PaddleX});
    };
    std::vector<Step> played;
    std::vector<ScheduledKey> recording;
    {
        WindowLink link;
        SpeakerOutput speaker(SpeakerOutput::Card::None);
        WindowHost host(link, speaker, {.Record = true});
        const auto press = [&](Clock::duration after, std::initializer_list<KeyStroke> strokes) {
            std::this_thread::sleep_for(after);
            for (const KeyStroke key : strokes) link.PostKey(key);
        };
        RunInWindow(
            host, link, [] { RunProgram(); },
            [&] {
                press(300ms, {Char(' ')});   // the first prompt
                press(1500ms, {Char('x')});  // the title: the fanfare starts
                for (int i = 0; i < 30; ++i) press(20ms, {i % 2 == 0 ? LeftKey : RightKey});
                press(1000ms, {RightKey});
                press(900ms, {LeftKey});
                link.SetPaused(true);
                press(400ms, {});
                link.SetPaused(false);
                press(700ms, {Char('M')});
                press(1500ms, {Char('K')});
                press(1200ms, {EscKey});  // the game is abandoned
                press(1500ms, {EscKey});  // and the program left from the title
            },
            [&](ProgramRun& run) { run.OnBallStep([&] { record(played, host.Now()); }); });
        recording = host.Recording();
    }
    std::vector<Step> replayed;
    HeadlessRun run({.Keys = recording});
    run.OnBallStep([&] { record(replayed, run.Now()); });
    const RunOutcome outcome = run.Run();
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded) << outcome.Failure;
    ASSERT_GT(played.size(), 300u) << "too little was played to show anything";
    EXPECT_EQ(replayed.size(), played.size());
    EXPECT_TRUE(replayed == played);
    // The fanfare reads no keys: the 30 typed through it overfilled the buffer.
    const auto start = std::find_if(recording.begin(), recording.end(), [](const ScheduledKey& k) { return k.Key.Char == 'x'; });
    ASSERT_NE(start, recording.end());
    const auto duringFanfare = std::count_if(start + 1, recording.end(), [&](const ScheduledKey& k) {
        return k.TimeMs <= start->TimeMs + 900;
    });
    EXPECT_GT(duringFanfare, KeyBuffer::Capacity);
}

}  // namespace
