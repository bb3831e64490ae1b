// SPDX-License-Identifier: MIT
// The card's clock (hosts/common/card_clock.h) fed by hand: a card that
// asks for its blocks at a steady pace, loses time, and asks a little
// earlier afterwards. Where a change stamped at a moment plays says where
// our clock stands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "hosts/common/card_clock.h"

namespace {

constexpr int Rate = 48000;
constexpr int Block = 512;
constexpr std::int64_t Ms = 1'000'000;
constexpr std::int64_t LatencyNs = 30 * Ms;
constexpr double BlockNs = Block * 1e9 / Rate;
constexpr std::int64_t StartNs = 5'000 * Ms;
// A stamp to place, far from every request.
constexpr std::int64_t StampNs = 60'000 * Ms;

class CardClockTest : public ::testing::Test {
protected:
    CardClockTest() { clock.Open(Block, Rate, LatencyNs); }

    // The card asks for blocks `from` to `to`, each `lateNs` after its
    // steady moment.
    void Ask(int from, int to, std::int64_t lateNs, bool sounding) {
        for (int k = from; k < to; ++k) {
            const auto now = StartNs + std::llround(k * BlockNs) + lateNs;
            clock.Follow(now, static_cast<std::uint64_t>(k) * Block, sounding, now);
        }
    }
    // Where our clock puts sample 0, in ms after the card's steady start.
    double OriginMs() const {
        const double sample = static_cast<double>(clock.SampleAt(StampNs));
        return static_cast<double>(StampNs + LatencyNs - StartNs) / 1e6 - sample * 1000.0 / Rate;
    }

    CardClock clock;
};

// Sample positions are whole, so a place is known to a fiftieth of a ms.
constexpr double SampleMs = 0.03;

TEST_F(CardClockTest, ALossIsTakenBackOnceInTheNextSilenceAndThatIsItsMove) {
    Ask(0, 2, 0, false);
    clock.Sounded();
    Ask(2, 300, 0, true);
    ASSERT_NEAR(OriginMs(), 0, SampleMs);
    // The server starved: from here on its requests are 20 ms later, and
    // a note sounds through the second that shows it.
    Ask(300, 420, 20 * Ms, true);
    EXPECT_NEAR(OriginMs(), 0, SampleMs) << "moved while a note sounded";
    Ask(420, 421, 20 * Ms, false);
    EXPECT_NEAR(OriginMs(), 20, SampleMs) << "the loss is taken back all the way in the first silence";
    // In the same silence the card asks 4 ms earlier: that silence has
    // had its move.
    Ask(421, 440, 16 * Ms, false);
    EXPECT_NEAR(OriginMs(), 20, SampleMs) << "a second move in one silence";
    // The next silence moves by a step, no more.
    Ask(440, 441, 16 * Ms, true);
    Ask(441, 460, 16 * Ms, false);
    EXPECT_NEAR(OriginMs(), 19, SampleMs) << "the next silence's step";
}

TEST_F(CardClockTest, ALossBeforeTheFirstNoteIsNotTakenBackAgainAfterIt) {
    Ask(0, 300, 0, false);
    // Lost before any note: taken back at once, as nothing is heard yet.
    Ask(300, 420, 20 * Ms, false);
    EXPECT_NEAR(OriginMs(), 20, SampleMs);
    clock.Sounded();
    Ask(420, 430, 20 * Ms, true);
    // The sound is under way: a silence moves the clock by a step.
    Ask(430, 450, 16 * Ms, false);
    EXPECT_NEAR(OriginMs(), 19, SampleMs) << "the loss was taken back a second time";
}

}  // namespace
