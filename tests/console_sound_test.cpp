// SPDX-License-Identifier: MIT
// The speaker as the console drives it: the divisor, the pitches that
// change nothing, and the host hearing of real changes only.

#include <functional>
#include <string>
#include <vector>

#include "services/console.h"
#include "support/machine_fixture.h"

namespace {

struct ToneCase {
    const char* Name;
    std::function<void()> Calls;
    SpeakerState Expected;
    std::size_t Changes;  // tone changes the host was told of
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.Name; }

const ToneCase ToneCases[] = {
    {"SoundSetsTheTimerDivisor", [] { Sound(440); }, {2711, 440}, 1},
    {"LowestPitchThatSounds", [] { Sound(19); }, {62799, 19}, 1},
    {"NewPitchReplacesTheOld", [] { Sound(440); Sound(1000); }, {1193, 1000}, 2},
    {"SoundZeroLeavesTheToneAsItWas", [] { Sound(440); Sound(0); }, {2711, 440}, 1},
    {"Sound18LeavesTheToneAsItWas", [] { Sound(440); Sound(18); }, {2711, 440}, 1},
    {"SoundZeroFromSilenceStaysSilent", [] { Sound(0); }, {0, 0}, 0},
    {"NoSoundSilences", [] { Sound(440); NoSound(); }, {0, 0}, 2},
    {"TheSameToneAgainIsNoChange", [] { Sound(440); Sound(440); NoSound(); NoSound(); }, {0, 0}, 2},
    {"PitchesBeyondTheTimerStillSound", [] { Sound(2000000); }, {1, 2000000}, 1},
};

class ToneTest : public MachineTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ToneTest, SpeakerEndsAsExpected) {
    GetParam().Calls();
    EXPECT_EQ(machine().Speaker, GetParam().Expected);
    EXPECT_EQ(run().ToneLog().size(), GetParam().Changes);
}

INSTANTIATE_TEST_SUITE_P(Console, ToneTest, ::testing::ValuesIn(ToneCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
