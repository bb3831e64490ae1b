// SPDX-License-Identifier: MIT
// The names of keys in scripts, and the codes they stand for.

#include <string>

#include "hosts/common/key_names.h"
#include "services/console.h"
#include "support/machine_fixture.h"

namespace {

// A name as a script may spell it, with the character and scan code it must give. Keys without a
// character, such as the arrows, have 0 there.
struct NameCase {
    const char* Name;
    KeyStroke Stroke;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name; }

// ESC and F11 show that the case of a key's name does not matter, while y and N stand for exactly
// that character. F11 and F12 have codes 133 and 134, which do not continue from F10's 68.
const NameCase NameCases[] = {
    {"esc", {27, 1}},        {"ESC", {27, 1}},       {"enter", {13, 28}},    {"space", {' ', 57}},
    {"comma", {',', 51}},    {"tab", {9, 15}},       {"backspace", {8, 14}}, {"left", {0, 75}},
    {"right", {0, 77}},      {"up", {0, 72}},        {"down", {0, 80}},      {"home", {0, 71}},
    {"end", {0, 79}},        {"pgup", {0, 73}},      {"pgdn", {0, 81}},      {"ins", {0, 82}},
    {"del", {0, 83}},        {"f1", {0, 59}},        {"f10", {0, 68}},       {"F11", {0, 133}},
    {"f12", {0, 134}},       {"ctrl-c", {3, 46}},    {"ctrl-a", {1, 30}},    {"ctrl-z", {26, 44}},
    {"ctrl-break", {3, 0}},  {"y", {'y', 21}},       {"N", {'N', 49}},       {"K", {'K', 37}},
    {"M", {'M', 50}},        {":", {':', 39}},       {"#", {'#', 4}},        {"7", {'7', 8}},
};

class KeyNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNameTest, NameGivesItsStroke) {
    const auto stroke = KeyByName(GetParam().Name);
    // Must stop the test on failure, because the next line dereferences the optional.
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(*stroke, GetParam().Stroke);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyNameTest, ::testing::ValuesIn(NameCases));

TEST(KeyNameTest, UnknownNamesAreRefused) {
    // Mostly near misses: numbers just outside f1 to f12, a trailing character, ctrl- without a
    // single letter, a two-byte character, and two spaces where one alone is a key.
    for (const char* name : {"", "foo", "escape", "f0", "f13", "f1x", "ctrl-", "ctrl-1", "ctrl-cc", "\x01", "\xc3\xa9", "  "}) {
        EXPECT_FALSE(KeyByName(name).has_value()) << '"' << name << '"';
    }
}

TEST(KeyNameTest, EveryPrintableCharacterIsItsOwnKey) {
    for (int c = 32; c <= 126; ++c) {
        const auto stroke = KeyByName(std::string(1, static_cast<char>(c)));
        ASSERT_TRUE(stroke.has_value()) << c;
        EXPECT_EQ(stroke->Char, c);
        EXPECT_NE(stroke->Scan, 0) << c;
    }
}

using DeliverKeyTest = MachineTest;

TEST_F(DeliverKeyTest, CtrlBreakRaisesTheBreakFlagAndCtrlCDoesNot) {
    // Both strokes carry character 3, so the flag has to depend on the scan code: 46 for Ctrl-C
    // and 0 for Ctrl-Break.
    DeliverKey(machine(), *KeyByName("ctrl-c"));
    EXPECT_FALSE(machine().BreakPressed);
    DeliverKey(machine(), *KeyByName("ctrl-break"));
    EXPECT_TRUE(machine().BreakPressed);
    // The break stroke is queued as well as flagged, so a program reading keys still finds both.
    EXPECT_EQ(machine().Keys.Count(), 2);
}

}  // namespace
