// SPDX-License-Identifier: MIT
// Registering the built-in driver and fonts: the real data registers under
// its number, damaged data gives a negative result and changes nothing.

#include <gtest/gtest.h>

#include <vector>

#include "services/assets/asset_format.h"
#include "services/builtin_assets.h"
#include "services/graphics.h"
#include "services/graphics_library.h"
#include "services/service_scope.h"
#include "support/machine_fixture.h"

namespace {

using Blob = std::vector<std::uint8_t>;

using RegistrationTest = MachineTest;

// An owned, writable copy, so a test can damage the bytes while the built-in data stays whole for
// the next case.
Blob Copy(std::span<const std::uint8_t> bytes) { return Blob(bytes.begin(), bytes.end()); }

// The three kinds of damage a blob can suffer.
struct Damage {
    const char* What;
    // Takes the blob by value, so each entry edits its own copy; only lambdas without captures
    // convert to this plain function pointer.
    Blob (*Apply)(Blob);
};
// A later test picks Damages[2], the flip in the last byte, by its index, so the order matters.
// The payload entry writes at HeaderSize + 1 and needs at least two bytes after the header.
const Damage Damages[] = {
    {"bad magic", [](Blob b) { b[0] = 'X'; return b; }},
    {"bad kind", [](Blob b) { b[4] = 9; return b; }},
    {"wrong checksum", [](Blob b) { b.back() ^= 0x01; return b; }},
    {"damaged payload", [](Blob b) { b[asset_format::HeaderSize + 1] ^= 0x20; return b; }},
    {"truncated", [](Blob b) { b.resize(b.size() / 2); return b; }},
    {"empty", [](Blob) { return Blob{}; }},
};

TEST_F(RegistrationTest, TheBuiltInDataRegisters) {
    EXPECT_EQ(RegisterGraphDriver(BuiltInCgaDriver()), CGA);
    ASSERT_TRUE(Graphics().Driver);
    EXPECT_EQ(Graphics().Driver->Name, "CGA");
    EXPECT_EQ(RegisterGraphFont(BuiltInSansFont()), SansSerifFont);
    EXPECT_EQ(RegisterGraphFont(BuiltInLittFont()), SmallFont);
    EXPECT_EQ(RegisterGraphFont(BuiltInBitmapFontData()), DefaultFont);
    ASSERT_TRUE(Graphics().Fonts[SansSerifFont] && Graphics().Fonts[SmallFont]);
    EXPECT_EQ(Graphics().Fonts[SansSerifFont]->Name, "SANS");
    EXPECT_EQ(Graphics().Fonts[SmallFont]->Name, "LITT");
    EXPECT_EQ(GraphResult(), grOk);
    // Registering again is harmless: the same numbers.
    EXPECT_EQ(RegisterGraphDriver(BuiltInCgaDriver()), CGA);
    EXPECT_EQ(RegisterGraphFont(BuiltInLittFont()), SmallFont);
}

TEST_F(RegistrationTest, DamagedDriverIsRefusedAndChangesNothing) {
    for (const Damage& d : Damages) {
        // A fresh run for each damage, so that a driver or an error left by the round before
        // cannot decide the checks.
        StartFreshRun();
        EXPECT_EQ(RegisterGraphDriver(d.Apply(Copy(BuiltInCgaDriver()))), grInvalidDriver) << d.What;
        EXPECT_FALSE(Graphics().Driver) << d.What;
        EXPECT_EQ(GraphResult(), grInvalidDriver) << d.What;
    }
    // A refused one after a good one keeps the good one.
    ASSERT_EQ(RegisterGraphDriver(BuiltInCgaDriver()), CGA);
    // No fresh run comes between the two calls, so the driver found below is the one registered
    // just before.
    EXPECT_LT(RegisterGraphDriver(Damages[2].Apply(Copy(BuiltInCgaDriver()))), 0);
    EXPECT_TRUE(Graphics().Driver);
}

TEST_F(RegistrationTest, DamagedFontIsRefusedAndChangesNothing) {
    for (const auto& data : {BuiltInSansFont(), BuiltInLittFont(), BuiltInBitmapFontData()}) {
        for (const Damage& d : Damages) {
            StartFreshRun();
            EXPECT_EQ(RegisterGraphFont(d.Apply(Copy(data))), grInvalidFont) << d.What;
            EXPECT_EQ(GraphResult(), grInvalidFont) << d.What;
            // Looks at every slot, not just the font's own, so a font stored under a wrong number
            // would show too.
            for (const auto& slot : Graphics().Fonts) EXPECT_FALSE(slot) << d.What;
            EXPECT_FALSE(Graphics().DefaultFontGlyphs) << d.What;
        }
    }
}

TEST_F(RegistrationTest, FontsRegisterOnlyAsFontsAndDriversOnlyAsDrivers) {
    EXPECT_LT(RegisterGraphFont(BuiltInCgaDriver()), 0);
    EXPECT_LT(RegisterGraphDriver(BuiltInSansFont()), 0);
    EXPECT_LT(RegisterGraphDriver(BuiltInBitmapFontData()), 0);
    // Nothing resets the state between the three calls, so one look at the end covers them all.
    for (const auto& slot : Graphics().Fonts) EXPECT_FALSE(slot);
    EXPECT_FALSE(Graphics().DefaultFontGlyphs);
    EXPECT_FALSE(Graphics().Driver);
}

// The 8x8 font registers as DefaultFont's glyphs, and text in DefaultFont
// is drawn with what was registered.
TEST_F(RegistrationTest, TheBitmapFontRegistersAsTheDefaultFontsGlyphs) {
    EXPECT_EQ(RegisterGraphFont(BuiltInBitmapFontData()), DefaultFont);
    ASSERT_TRUE(Graphics().DefaultFontGlyphs);
    EXPECT_EQ(Graphics().DefaultFontGlyphs->Glyphs, TheBitmapFont().Glyphs);
    for (const auto& slot : Graphics().Fonts) EXPECT_FALSE(slot);

    BitmapFont solid = TheBitmapFont();
    // The index counts from First, and 0xFF in a row sets all eight of its pixels.
    solid.Glyphs['A' - BitmapFont::First].fill(0xFF);
    ASSERT_EQ(RegisterGraphFont(EncodeBitmapFont(solid)), DefaultFont);
    ASSERT_GE(RegisterGraphDriver(BuiltInCgaDriver()), 0);
    InitGraph(CGA, CGAC1, "");
    SetColor(2);
    OutTextXY(16, 24, "A");
    int inked = 0;
    // The text position is the cell's top left corner, so the glyph covers columns 16 to 23 and
    // rows 24 to 31. A solid block inks all 8 * 8 = 64 pixels; a glyph with any gap counts fewer.
    for (int y = 24; y < 32; ++y)
        for (int x = 16; x < 24; ++x) inked += TheMachine().Pixel(x, y) == 2;
    EXPECT_EQ(inked, 64) << "the registered glyph, a solid block, was not the one drawn";
}

}  // namespace
