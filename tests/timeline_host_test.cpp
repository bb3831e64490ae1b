// SPDX-License-Identifier: MIT
// The one host (hosts/common/timeline_host.h) over a port of the test's
// own: a clock that moves only in its waits, and the player's keys and
// pauses at times on it. So what every host does is seen without a window
// or a browser: pauses within pauses, keys at time 0, keys during waits,
// and a game that falls behind its timeline.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/common/key_names.h"
#include "hosts/common/player_pause.h"
#include "hosts/common/timeline_host.h"

namespace {

// What the player does at a time of the port's clock: presses a key, or
// the Pause key.
struct PlayerEvent {
    double AtMs;
    char Key;  // 'P': the Pause key
};

struct Sounded {
    double AtMs;
    std::uint16_t Divisor;
    bool operator==(const Sounded&) const = default;
};
void PrintTo(const Sounded& s, std::ostream* out) { *out << s.Divisor << "@" << s.AtMs; }

// The port: its clock runs only in its waits, to their ends or to the
// player's next event that ends them sooner. Once nothing more will come
// it ends the run, as a window closed.
class FakePort {
public:
    explicit FakePort(std::vector<PlayerEvent> events) : events_(std::move(events)) {}

    double now = 0.0;
    double frameMs = 0.0;        // > 0: waits end in the display frame nearest their time
    std::vector<double> yields;  // the clock at each wait
    std::vector<Sounded> sounds;

    double ClockMs() const { return now; }
    void WaitUntil(double ms, bool orKey) {
        yields.push_back(now);
        while (next_ < events_.size() && events_[next_].AtMs <= ms) {
            Apply();
            if (pause_.Paused() || (orKey && !typed_.empty())) return;
        }
        if (ms == HostForever) throw HostStop{StoodStill};
        if (frameMs <= 0.0) {
            now = ms;
            return;
        }
        double frame = (std::floor(now / frameMs) + 1.0) * frameMs;
        while (ms - frame >= frameMs / 2.0) frame += frameMs;
        now = frame;
    }
    std::span<const KeyStroke> TakeKeys() {
        taken_.swap(typed_);
        typed_.clear();
        return taken_;
    }
    bool KeysWaiting() const { return !typed_.empty(); }
    bool Held() const { return pause_.Paused(); }
    void WaitWhileHeld() {
        while (pause_.Paused()) {
            if (next_ == events_.size()) throw HostStop{StoodStill};
            Apply();
        }
    }
    void Capture(const Machine&) {}
    void Sound(const SpeakerState& tone, double atMs) { sounds.push_back({atMs, tone.Divisor}); }
    void ReplayPaused(bool) {}
    void RecordingFilled() {}
    void Ending(Machine&, int) {}

    static constexpr int StoodStill = 7;

private:
    void Apply() {
        const PlayerEvent& event = events_[next_++];
        now = std::max(now, event.AtMs);
        if (event.Key == 'P') {
            pause_.Pause();
        } else if (pause_.Accept()) {
            typed_.push_back(*PrintableKey(event.Key));
        }
    }

    std::vector<PlayerEvent> events_;
    std::size_t next_ = 0;
    PlayerPause pause_;
    std::vector<KeyStroke> typed_, taken_;
};

// One step of the game: a delay, a wait for a key, a poll, or drawing
// that takes time on the port's clock without a wait.
struct GameStep {
    enum Kind { Delay, KeyWait, Poll, Busy } What;
    unsigned Ms = 0;
};
GameStep Delay(unsigned ms) { return {GameStep::Delay, ms}; }
GameStep Busy(unsigned ms) { return {GameStep::Busy, ms}; }
constexpr GameStep KeyWait{GameStep::KeyWait};
constexpr GameStep Poll{GameStep::Poll};

std::vector<GameStep> Repeat(std::vector<GameStep> steps, int times) {
    std::vector<GameStep> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

// A key as the game read it: at the game's virtual time after the step.
struct Read {
    std::uint64_t AtMs;
    char Key;
    bool operator==(const Read&) const = default;
};
void PrintTo(const Read& r, std::ostream* out) { *out << r.Key << "@" << r.AtMs; }

constexpr std::uint16_t Note = 1193;  // a tone sounding from the start

struct HostCase {
    const char* Name;
    TimelineHostSettings Settings;
    const char* Replay;  // key script items; null: the player's keys
    std::vector<PlayerEvent> Player;
    std::vector<GameStep> Game;
    std::vector<Read> Reads;
    std::vector<Sounded> Sounds;    // the pauses' silences and returns
    std::uint64_t VirtualMs;        // the game's time at the end
    std::optional<std::vector<double>> Yields = std::nullopt;  // the clock at each wait, when it matters
    bool StoodStill = false;        // the run ended standing still
    double PortFrameMs = 0.0;       // the port's display frame, where its waits end
};
void PrintTo(const HostCase& row, std::ostream* out) { *out << row.Name; }

const TimelineHostSettings Page{.MinWaitMs = 17.0, .MaxBusyMs = 50.0, .TypedAfterReplay = true};
const TimelineHostSettings PageFrames{.MinWaitMs = 17.0, .MaxBusyMs = 50.0, .EarlyEndMs = 10.0, .TypedAfterReplay = true};

class TimelineHostRules : public testing::TestWithParam<HostCase> {};

TEST_P(TimelineHostRules, HandKeysToTheGameAtTheirTimes) {
    const HostCase& c = GetParam();
    FakePort port(c.Player);
    port.frameMs = c.PortFrameMs;
    TimelineKeys keys{.Record = true};
    if (c.Replay != nullptr) {
        keys.Replay.emplace();
        ASSERT_EQ(ParseKeyItems(c.Replay, *keys.Replay), std::nullopt);
    }
    TimelineHost<FakePort> host(port, keys, c.Settings);
    Machine machine;
    machine.Speaker = SpeakerState{Note, 1000};
    std::vector<Read> reads;
    const auto read = [&] {
        while (!machine.Keys.Empty()) reads.push_back({host.VirtualNow(), static_cast<char>(machine.Keys.Pop().Char)});
    };
    bool stoodStill = false;
    try {
        for (const GameStep& step : c.Game) {
            switch (step.What) {
                case GameStep::Delay: host.Sleep(machine, step.Ms); break;
                case GameStep::KeyWait: host.WaitForKey(machine); break;
                case GameStep::Poll: host.Poll(machine); break;
                case GameStep::Busy: port.now += step.Ms; break;
            }
            read();
        }
    } catch (const HostStop& stop) {
        stoodStill = stop.Status == FakePort::StoodStill;
    }
    EXPECT_EQ(reads, c.Reads);
    EXPECT_EQ(port.sounds, c.Sounds);
    EXPECT_EQ(host.VirtualNow(), c.VirtualMs);
    if (c.Yields) {
        EXPECT_EQ(port.yields, *c.Yields);
    }
    EXPECT_EQ(stoodStill, c.StoodStill);
    if (c.Replay == nullptr) {
        // What the game read is what was recorded, at the same times.
        std::vector<Read> recorded;
        for (const ScheduledKey& key : host.Recording()) recorded.push_back({key.TimeMs, static_cast<char>(key.Key.Char)});
        EXPECT_EQ(recorded, c.Reads);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PausesWithinPauses, TimelineHostRules,
    testing::Values(
        HostCase{"a second Pause key while paused does not end the pause", {}, nullptr,
                 {{50, 'P'}, {120, 'P'}, {200, 'x'}, {250, 'a'}}, Repeat({Delay(100)}, 4),
                 {{100, 'a'}}, {{50, 0}, {200, Note}}, 400},
        HostCase{"the pause is left out of a wait for a key", {}, nullptr,
                 {{30, 'P'}, {100, 'q'}, {130, 'k'}}, {KeyWait},
                 {{60, 'k'}}, {{30, 0}, {100, Note}}, 60},
        HostCase{"a replay's second pause while paused does not end it", {}, "100:pause 150:pause 300:a 400:b",
                 {}, Repeat({Delay(50)}, 8),
                 {{400, 'b'}}, {{100, 0}, {300, Note}}, 600},
        HostCase{"and neither does a third", {}, "100:pause 150:pause 200:pause 300:a 400:b",
                 {}, Repeat({Delay(50)}, 8),
                 {{400, 'b'}}, {{100, 0}, {300, Note}}, 600},
        HostCase{"a replay's pause within a delay holds the game at its own time", {}, "30:pause 80:z 90:c",
                 {}, {Delay(100), Delay(10)},
                 {{150, 'c'}}, {{30, 0}, {80, Note}}, 160},
        HostCase{"the player's pause during a replay's holds the game on", {}, "100:pause 300:a 310:b",
                 {{200, 'P'}, {500, 'x'}}, Repeat({Delay(100)}, 4),
                 {{400, 'b'}}, {{100, 0}, {600, Note}}, 600}));

INSTANTIATE_TEST_SUITE_P(
    KeysAtTimeZero, TimelineHostRules,
    testing::Values(
        HostCase{"a replay's keys at 0 come at the first poll", {}, "0:a 0:b 100:c", {},
                 {Poll, Delay(100)}, {{0, 'a'}, {0, 'b'}, {100, 'c'}}, {}, 100},
        HostCase{"a replay's keys at 0 end the first wait for a key at once", {}, "0:a", {},
                 {KeyWait}, {{0, 'a'}}, {}, 0},
        HostCase{"the page's replay's keys at 0 come at the first poll", Page, "0:a 40:b", {},
                 {Poll, Delay(40)}, {{0, 'a'}, {40, 'b'}}, {}, 40}));

INSTANTIATE_TEST_SUITE_P(
    KeysDuringWaits, TimelineHostRules,
    testing::Values(
        HostCase{"a key typed in a delay is the game's at its end", {}, nullptr, {{30, 'a'}},
                 {Delay(100)}, {{100, 'a'}}, {}, 100},
        HostCase{"a key that ends a wait is stamped at its coming", {}, nullptr, {{250, 'k'}},
                 {Delay(100), KeyWait}, {{250, 'k'}}, {}, 250},
        HostCase{"in the page too", Page, nullptr, {{250, 'k'}},
                 {Delay(100), KeyWait}, {{250, 'k'}}, {}, 250},
        HostCase{"a key at the very start of a wait is a millisecond late", Page, nullptr, {{100.4, 'k'}},
                 {Delay(100), KeyWait}, {{101, 'k'}}, {}, 101},
        HostCase{"after the replay the page's keys are the player's", Page, "10:a", {{300, 'k'}},
                 {Delay(20), KeyWait}, {{20, 'a'}, {300, 'k'}}, {}, 300},
        HostCase{"after the replay the window stands still", {}, "10:a", {{300, 'k'}},
                 {Delay(20), KeyWait, KeyWait}, {{20, 'a'}}, {}, 20, std::nullopt, true}));

INSTANTIATE_TEST_SUITE_P(
    FallingBehind, TimelineHostRules,
    testing::Values(
        HostCase{"a page game behind its timeline still yields", Page, nullptr, {},
                 Repeat({Busy(30), Delay(10)}, 6), {}, {}, 60, std::vector<double>{60, 120, 180}},
        HostCase{"a page game that polls without delays yields", Page, nullptr, {},
                 Repeat({Busy(20), Poll}, 6), {}, {}, 0, std::vector<double>{60, 120}},
        HostCase{"a page game ahead by less than a timer does not wait", Page, nullptr, {},
                 Repeat({Delay(5)}, 3), {}, {}, 15, std::vector<double>{}},
        HostCase{"a page game ahead by a timer's length waits", Page, nullptr, {},
                 Repeat({Delay(5)}, 4), {}, {}, 20, std::vector<double>{0}},
        HostCase{"a window game waits only while ahead, and never to yield", {}, nullptr, {},
                 Repeat({Busy(30), Delay(10)}, 6), {}, {}, 60, std::vector<double>{30}},
        HostCase{"a page wait ended in the frame before its time is over", PageFrames, nullptr, {},
                 Repeat({Delay(20)}, 3), {}, {}, 60, std::vector<double>{0, 16}, false, 16.0}));

}  // namespace
