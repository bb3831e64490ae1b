// SPDX-License-Identifier: MIT
// When the window shows a picture, on a clock of the test's own: the
// pictures' grid, a late wake, the hurry after a key, the cursor's blink.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/sdl/presentation_clock.h"

namespace {

using namespace std::chrono_literals;
using TimePoint = PresentationClock::TimePoint;
using Clock = PresentationClock::Clock;

const TimePoint Start{std::chrono::seconds(1000)};

TimePoint At(double ms) {
    return Start + std::chrono::round<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

double MsOf(TimePoint t) { return std::chrono::duration<double, std::milli>(t - Start).count(); }

// The session's loop in brief: at each of `Times`, the game has a change
// waiting (or a key comes, for the times in `Keys`, with the game's change
// 1 ms after it); a picture is shown when the clock says so.
struct ShowCase {
    const char* Name;
    std::vector<double> Changes;  // ms at which the game has a change waiting
    std::vector<double> Keys;     // ms at which a key is pressed
    std::vector<double> Shown;    // expected
};

void PrintTo(const ShowCase& row, std::ostream* out) { *out << row.Name; }

std::vector<double> Play(const ShowCase& c) {
    PresentationClock clock(Start);
    std::vector<double> shown;
    bool waiting = false;
    std::size_t nextChange = 0;
    std::size_t nextKey = 0;
    // Every 0.5 ms, as a loop woken by the game or by its own wait would be.
    for (double ms = 0; ms <= 200; ms += 0.5) {
        const TimePoint now = At(ms);
        if (nextKey < c.Keys.size() && c.Keys[nextKey] <= ms) {
            ++nextKey;
            clock.KeyPressed();
        }
        bool woke = false;
        while (nextChange < c.Changes.size() && c.Changes[nextChange] <= ms) {
            ++nextChange;
            woke = true;
        }
        if (woke) {
            waiting = true;
            clock.GameChanged();
        }
        const bool hurry = clock.Hurry(now);
        if (!clock.TimeToLook(now)) continue;
        clock.Looked(waiting);
        if (!waiting) continue;
        if (!clock.Due(now) && !hurry) continue;
        clock.Shown(now, hurry);
        shown.push_back(ms);
        waiting = false;
    }
    return shown;
}

class PresentationShows : public testing::TestWithParam<ShowCase> {};

TEST_P(PresentationShows, PicturesAtTheirTimes) { EXPECT_EQ(Play(GetParam()), GetParam().Shown); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PresentationShows,
    testing::Values(
        // A change every millisecond: a picture every 16.667 ms, on the grid
        // (the loop here looks every half millisecond).
        ShowCase{"AtMostSixtyASecond",
                 [] {
                     std::vector<double> every;
                     for (int ms = 0; ms <= 100; ++ms) every.push_back(ms);
                     return every;
                 }(),
                 {},
                 {0, 17, 33.5, 50.5, 67, 83.5, 100.5}},
        // A change that comes late is shown at once; the grid stays where
        // it was, so the one after is not put off.
        ShowCase{"LateChangeKeepsTheGrid", {0, 20, 34}, {}, {0, 20, 34}},
        // Changes far apart: the grid starts again from the late one.
        ShowCase{"FarApartStartsTheGridAgain", {0, 100, 110, 120}, {}, {0, 100, 117, 133.5}},
        // After a key the game's next two changes are shown as soon as they
        // are 6 ms after the picture before; the third waits for the grid.
        ShowCase{"TheTwoChangesAfterAKeyAreHurried", {0, 3, 10, 12, 14}, {2}, {0, 6, 12, 17}},
        ShowCase{"WithoutAKeyNoHurry", {0, 3, 10, 12, 14}, {}, {0, 17}}),
    [](const testing::TestParamInfo<ShowCase>& row) { return std::string(row.param.Name); });

TEST(PresentationClock, TheCursorBlinksEveryHalfPeriodAndTheLoopWakesForIt) {
    PresentationClock clock(Start);
    EXPECT_TRUE(clock.CursorOn(At(0)));
    EXPECT_TRUE(clock.CursorOn(At(132.9)));
    EXPECT_FALSE(clock.CursorOn(At(133)));
    EXPECT_TRUE(clock.CursorOn(At(266)));
    EXPECT_DOUBLE_EQ(MsOf(clock.NextShowing(At(100), false, true, 25ms)), 125.0) << "no longer than the longest wait";
    EXPECT_DOUBLE_EQ(MsOf(clock.NextShowing(At(120), false, true, 25ms)), 133.0) << "woken for the blink";
    EXPECT_DOUBLE_EQ(MsOf(clock.NextShowing(At(120), false, false, 25ms)), 145.0) << "graphics do not blink";
}

TEST(PresentationClock, TheLoopWakesForTheNextPictureAndTheNextHurriedOne) {
    PresentationClock clock(Start);
    clock.Shown(At(0), false);
    EXPECT_DOUBLE_EQ(MsOf(clock.NextShowing(At(5), true, false, 25ms)), 16.667) << "a picture waits for the grid";
    EXPECT_DOUBLE_EQ(MsOf(clock.NextShowing(At(5), false, false, 25ms)), 30.0) << "nothing to show: the longest wait";
    clock.KeyPressed();
    clock.GameChanged();
    EXPECT_DOUBLE_EQ(MsOf(clock.NextShowing(At(2), false, false, 25ms)), 6.0) << "a change after a key, 6 ms after the last";
    EXPECT_TRUE(clock.Hurrying());
}

}  // namespace
