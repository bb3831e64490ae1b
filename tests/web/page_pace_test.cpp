// The web host's pace: the game's timeline against a page whose timers are
// clamped and late, simulated on a clock of its own.

#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/web/page_pace.h"

namespace {

// A page as browsers are: a timer never fires sooner than 4 ms, and then
// `lateMs` after its time; between waits the game works for `workMs`.
struct Page {
    double LateMs = 0.0;
    double WorkMs = 0.05;
    double Now = 1000.0;
    int Waits = 0;

    void Run(PagePace& pace, unsigned delayMs) {
        const double wait = pace.Delay(Now, delayMs);
        if (wait > 0.0) {
            Now += std::max(wait, 4.0) + LateMs;
            ++Waits;
        }
        Now += WorkMs;
    }
};

TEST(PagePace, ShortDelaysCostTheirSumThoughTimersAreClamped) {
    // A Delay(2) cannot be one timer: each would take 4 ms and more. Play
    // step by step, the pace still comes out as the sum of the delays.
    const struct {
        const char* Name;
        unsigned DelayMs;
        double LateMs;
    } cases[] = {
        {"Delay(2), timers on time", 2, 0.0},
        {"Delay(2), timers 3 ms late", 2, 3.0},
        {"Delay(5), timers 1.5 ms late", 5, 1.5},
        {"Delay(32), timers 6 ms late", 32, 6.0},
    };
    for (const auto& c : cases) {
        PagePace pace;
        Page page{.LateMs = c.LateMs};
        const double start = page.Now;
        const int count = 5000;
        for (int i = 0; i < count; ++i) page.Run(pace, c.DelayMs);
        const double sum = static_cast<double>(count) * c.DelayMs;
        // Off by no more than one wait's lateness at the very end.
        EXPECT_NEAR(page.Now - start, sum, 4.0 + c.LateMs + 1.0) << c.Name;
        EXPECT_GT(page.Waits, 0) << c.Name;
    }
}

TEST(PagePace, WaitsOnlyWhileTheGameIsAhead) {
    PagePace pace;
    EXPECT_DOUBLE_EQ(pace.Delay(100.0, 10), 10.0);
    // The wait ended 8 ms late, at 118: the next delay is made up at once...
    EXPECT_DOUBLE_EQ(pace.Delay(118.0, 5), 0.0);
    // ...and the one after waits only what is left of the chain: 125 - 118.5.
    EXPECT_DOUBLE_EQ(pace.Delay(118.5, 10), 6.5);
    // Less than a millisecond ahead is not worth a timer; it is not lost.
    PagePace hair;
    hair.Delay(0.0, 10);
    EXPECT_DOUBLE_EQ(hair.Delay(10.5, 1), 0.0);
    EXPECT_DOUBLE_EQ(hair.Delay(10.5, 1), 1.5);
}

TEST(PagePace, AChainStartsAfreshWhenFarBehindOrAfterAnotherWait) {
    // A page that stood still for a second (the machine busy) does not race
    // through a second of the game to catch up.
    PagePace stalled;
    stalled.Delay(0.0, 10);
    EXPECT_DOUBLE_EQ(stalled.Delay(1010.0, 10), 10.0);
    // Behind by less than that, it catches up.
    PagePace behind;
    behind.Delay(0.0, 10);
    EXPECT_DOUBLE_EQ(behind.Delay(200.0, 10), 0.0);
    // A wait for a key is no part of the chain: the next delay is counted
    // from its own start, not from the delay before the key.
    PagePace keyed;
    keyed.Delay(0.0, 10);
    keyed.Unpaced();
    EXPECT_DOUBLE_EQ(keyed.Delay(100.0, 10), 10.0);
}

TEST(PagePace, ToneChangesBelongToTheTimeline) {
    PagePace pace;
    // Before any delay, and after a wait that was no delay: now.
    EXPECT_DOUBLE_EQ(pace.ToneTime(50.0), 50.0);
    pace.Delay(100.0, 3);
    // The 3 ms wait ended 2 ms late: the tone change after it belongs to
    // 103, so the click is 3 ms long whatever the timer did.
    EXPECT_DOUBLE_EQ(pace.ToneTime(105.0), 103.0);
    // A game that drew for long after its delay sounds at most 10 ms back.
    EXPECT_DOUBLE_EQ(pace.ToneTime(140.0), 130.0);
    // A wait that ended a hair early (timers count whole milliseconds)
    // leaves the game on its timeline, a little ahead of the clock...
    EXPECT_DOUBLE_EQ(pace.ToneTime(102.5), 103.0);
    // ...but no further ahead than a wait that short.
    EXPECT_DOUBLE_EQ(pace.ToneTime(101.0), 102.0);
    pace.Unpaced();
    EXPECT_DOUBLE_EQ(pace.ToneTime(105.0), 105.0);
}

TEST(PagePace, ABusyGameGivesThePageAMomentNowAndThen) {
    EXPECT_FALSE(PagePace::MustYield(149.0, 100.0));
    EXPECT_TRUE(PagePace::MustYield(150.0, 100.0));
}

}  // namespace
