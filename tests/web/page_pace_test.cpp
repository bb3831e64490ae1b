// SPDX-License-Identifier: MIT
// The web host's pace: the timeline as the page keeps it, against a page
// whose timers are clamped and late, simulated on a clock of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "hosts/web/page_pace.h"

namespace {

// A page as browsers are: a timer never fires sooner than 4 ms, and then
// `LateMs` after its time; between waits the game works for `WorkMs`.
struct Page {
    double LateMs = 0.0;
    double WorkMs = 0.05;
    double Now = 1000.0;
    int Yields = 0;

    void Run(GameTimeline& timeline, unsigned delayMs) {
        const double wait = timeline.BeginDelay(Now, delayMs);
        if (wait > 0.0) {
            Now += std::max(wait, 4.0) + LateMs;
            ++Yields;
        }
        timeline.EndDelay(delayMs);
        Now += WorkMs;
    }
};

TEST(PagePace, AMinuteOfShortDelaysTakesTheirSumWithinATenthOfAPerCentYieldingRarely) {
    // A Delay(2) cannot be one timer: each would take 4 ms and more. Played
    // step by step for a minute, the pace still comes out as the sum of the
    // delays, and the page is given the thread far less often than the
    // game's ~175 delays a second.
    const struct {
        const char* Name;
        unsigned DelayMs;
        double LateMs;
    } cases[] = {
        {"Delay(2), timers on time", 2, 0.0},
        {"Delay(2), timers 3 ms late", 2, 3.0},
        {"Delay(5), timers 1.5 ms late", 5, 1.5},
        {"Delay(6), timers 2 ms late", 6, 2.0},
        {"Delay(32), timers 6 ms late", 32, 6.0},
    };
    for (const auto& c : cases) {
        GameTimeline timeline(PageHostSettings.MinWaitMs);
        Page page{.LateMs = c.LateMs};
        const double start = page.Now;
        const double sum = 60000.0;
        const int count = static_cast<int>(sum / c.DelayMs);
        for (int i = 0; i < count; ++i) page.Run(timeline, c.DelayMs);
        EXPECT_NEAR(page.Now - start, sum, sum / 1000.0) << c.Name;
        EXPECT_EQ(timeline.Now(), static_cast<std::uint64_t>(count) * c.DelayMs) << c.Name;
        EXPECT_GT(page.Yields, 0) << c.Name;
        EXPECT_LE(page.Yields, static_cast<int>(sum / PageMinWaitMs) + 1) << c.Name;
    }
}

// A page whose game polls without end, each poll taking `PollMs`: the
// clock moves by the polls, and by nothing in a yield of no time.
class BusyPage {
public:
    static constexpr double PollMs = 0.5;
    double now = 1000.0;
    std::vector<double> yields;

    double ClockMs() { return now += PollMs; }
    void WaitUntil(double ms, bool) {
        yields.push_back(now);
        now = std::max(now, ms);
    }
    std::span<const KeyStroke> TakeKeys() { return {}; }
    bool KeysWaiting() const { return false; }
    bool Held() const { return false; }
    void WaitWhileHeld() {}
    void Capture(const Machine&) {}
    void Sound(const SpeakerState&, double) {}
    void ReplayPaused(bool) {}
    void RecordingFilled() {}
    void Ending(Machine&, int) {}
};

TEST(PagePace, ABusyGameGivesThePageAMomentNowAndThen) {
    BusyPage page;
    TimelineHost<BusyPage> host(page, TimelineKeys{}, PageHostSettings);
    Machine machine;
    // Fewer polls than a wait for a key takes: the game is busy, not waiting.
    for (int poll = 1; poll < PollsBeforeWaitingForKey; ++poll) host.Poll(machine);
    ASSERT_GE(page.yields.size(), 2u);
    for (std::size_t i = 1; i < page.yields.size(); ++i) {
        const double gap = page.yields[i] - page.yields[i - 1];
        EXPECT_GE(gap, PageMaxBusyMs) << "yield " << i;
        EXPECT_LE(gap, PageMaxBusyMs + 2 * BusyPage::PollMs) << "yield " << i;
    }
}

}  // namespace
