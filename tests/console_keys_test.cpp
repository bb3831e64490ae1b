// SPDX-License-Identifier: MIT
// The keyboard as the game reads it: codes, extended keys, the buffer's
// size, Ctrl-Break, and keys that arrive while the program waits.

#include <string>
#include <vector>

#include "hosts/common/key_names.h"
#include "services/console.h"
#include "support/machine_fixture.h"

namespace {

struct ReadCase {
    const char* Name;
    std::vector<KeyStroke> Pressed;  // delivered before the first read
    std::vector<int> Codes;          // what ReadKey returns, in order
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

KeyStroke Char(char c) { return *PrintableKey(c); }

std::vector<KeyStroke> Letters(int count) {
    std::vector<KeyStroke> keys;
    for (int i = 0; i < count; ++i) keys.push_back(Char(static_cast<char>('a' + i)));
    return keys;
}

std::vector<int> LetterCodes(int count) {
    std::vector<int> codes;
    for (int i = 0; i < count; ++i) codes.push_back('a' + i);
    return codes;
}

const ReadCase ReadCases[] = {
    {"LeftArrowIsZeroThen75", {LeftKey}, {0, 75}},
    {"RightArrowIsZeroThen77", {RightKey}, {0, 77}},
    {"ArrowsBetweenLetters", {Char('K'), LeftKey, Char('M'), RightKey}, {'K', 0, 75, 'M', 0, 77}},
    {"LettersAsTyped", {Char('Y'), Char('y'), Char('N'), Char('n')}, {'Y', 'y', 'N', 'n'}},
    {"EscEnterBackspaceTab", {EscKey, EnterKey, BackspaceKey, TabKey}, {27, 13, 8, 9}},
    {"FunctionKeys", {*FunctionKey(1), *FunctionKey(10), *FunctionKey(12)}, {0, 59, 0, 68, 0, 134}},
    {"CtrlBreakIsThreeWithCheckingOff", {CtrlBreakKey, Char('x')}, {3, 'x'}},
    {"CtrlCIsThree", {*CtrlLetterKey('c')}, {3}},
    {"FifteenKeysFit", Letters(15), LetterCodes(15)},
    {"SixteenthKeyIsDropped", Letters(16), LetterCodes(15)},
};

class KeyReadTest : public MachineTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(KeyReadTest, CodesComeInOrderAndKeyPressedTellsBetweenThem) {
    const ReadCase& c = GetParam();
    CheckBreak(false);
    for (const KeyStroke& key : c.Pressed) DeliverKey(machine(), key);
    std::vector<int> codes;
    const RunOutcome outcome = Run([&] {
        for (std::size_t i = 0; i < c.Codes.size(); ++i) {
            EXPECT_TRUE(KeyPressed()) << "before code " << i;
            codes.push_back(ReadKey());
        }
        EXPECT_FALSE(KeyPressed());
    });
    EXPECT_EQ(codes, c.Codes);
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.TimeMs, 0u) << "no read should have waited";
}

INSTANTIATE_TEST_SUITE_P(Console, KeyReadTest, ::testing::ValuesIn(ReadCases),
                         [](const auto& param) { return std::string(param.param.Name); });

using KeyTimingTest = MachineTest;

TEST_F(KeyTimingTest, KeysPressedDuringADelayAreStillWaitingAfterIt) {
    const ScheduledKey keys[] = {{5, Char('a')}, {9, LeftKey}};
    run().ScheduleKeys(keys);
    Run([] {
        Delay(10);
        ASSERT_TRUE(KeyPressed());
        EXPECT_EQ(ReadKey(), 'a');
        EXPECT_EQ(ReadKey(), 0);
        EXPECT_EQ(ReadKey(), 75);
    });
    EXPECT_EQ(run().Now(), 10u);
}

TEST_F(KeyTimingTest, ReadKeyWaitsForTheNextKeyButNotForTheSecondCode) {
    const ScheduledKey keys[] = {{700, RightKey}};
    run().ScheduleKeys(keys);
    std::vector<int> codes;
    const RunOutcome outcome = Run([&] {
        codes.push_back(ReadKey());
        codes.push_back(ReadKey());
        codes.push_back(ReadKey());  // nothing left: the run stops here
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 77}));
    EXPECT_EQ(outcome.End, RunEnd::OutOfKeys);
    EXPECT_EQ(outcome.TimeMs, 700u);
}

TEST_F(KeyTimingTest, KeyPressedNeverWaitsWhileDelaysPassBetweenPolls) {
    const ScheduledKey keys[] = {{100, Char('q')}};
    run().ScheduleKeys(keys);
    int polls = 0;
    Run([&] {
        while (!KeyPressed()) {
            ++polls;
            Delay(12);
        }
    });
    EXPECT_EQ(polls, 9);  // the key arrives during the ninth delay
    EXPECT_EQ(run().Now(), 108u);
}

// With break checking on, Ctrl-Break ends the program at the next console
// call, with the status of a program stopped that way.
TEST_F(KeyTimingTest, CtrlBreakEndsTheProgramWhileCheckingIsOn) {
    const ScheduledKey keys[] = {{50, CtrlBreakKey}};
    run().ScheduleKeys(keys);
    bool afterDelay = false;
    const RunOutcome outcome = Run([&] {
        Delay(100);
        afterDelay = true;
    });
    EXPECT_FALSE(afterDelay);
    EXPECT_EQ(outcome.End, RunEnd::ProgramEnded);
    EXPECT_EQ(outcome.Status, 255);
    EXPECT_EQ(outcome.TimeMs, 100u);
}

// A Ctrl-Break already waiting when the program starts: switching checking
// off is not a moment at which the break is taken.
TEST_F(KeyTimingTest, CtrlBreakBeforeCheckingGoesOffIsOnlyAKey) {
    const ScheduledKey keys[] = {{0, CtrlBreakKey}};
    run().ScheduleKeys(keys);
    int code = -1;
    const RunOutcome outcome = Run([&] {
        CheckBreak(false);
        code = ReadKey();
        Delay(1);
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.TimeMs, 1u);
}

TEST_F(KeyTimingTest, CtrlBreakIsAnOrdinaryKeyOnceCheckingIsOff) {
    const ScheduledKey keys[] = {{50, CtrlBreakKey}};
    run().ScheduleKeys(keys);
    int code = -1;
    const RunOutcome outcome = Run([&] {
        CheckBreak(false);
        Delay(100);
        code = ReadKey();
        CheckBreak(true);  // the break was taken as a key: nothing left to stop for
        Delay(1);
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.TimeMs, 101u);
}

}  // namespace
