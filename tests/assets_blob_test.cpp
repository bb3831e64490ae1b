// SPDX-License-Identifier: MIT
// The built-in blobs and their parsers: the real ones hold what the game
// needs; a damaged one, whatever the damage, is refused.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "services/assets/asset_format.h"
#include "services/builtin_assets.h"
#include "services/graphics.h"

namespace {

using Blob = std::vector<std::uint8_t>;
using asset_format::AssetKind;

// Gives the test bytes of its own, so that an edit never touches the built-in data behind the
// span.
Blob Copy(std::span<const std::uint8_t> bytes) { return Blob(bytes.begin(), bytes.end()); }

// The blob must be at least HeaderSize + TrailerSize bytes long, or the two iterators cross. The
// callers here pass copies of the built-in blobs and nothing shorter.
Blob PayloadOf(const Blob& blob) {
    return Blob(blob.begin() + asset_format::HeaderSize, blob.end() - asset_format::TrailerSize);
}

// One parser behind a common face: does it accept these bytes?
struct BlobCase {
    const char* Name;
    // Written into the header by Seal when a payload is resealed, and compared to skip parsers
    // that read the same kind.
    AssetKind Kind;
    std::function<std::span<const std::uint8_t>()> Data;
    // Reduces the parser's optional to yes or no, which lets one loop run over parsers with
    // different result types.
    std::function<bool(std::span<const std::uint8_t>)> Accepts;
};

// The order matters: the out-of-range test below takes the driver, the 8x8 font and LITT by index
// 0, 1 and 3. A new blob belongs at the end.
const BlobCase Blobs[] = {
    {"driver", AssetKind::Driver, BuiltInCgaDriver, [](auto d) { return ParseDriver(d).has_value(); }},
    {"8x8 font", AssetKind::BitmapFont, BuiltInBitmapFontData, [](auto d) { return ParseBitmapFont(d).has_value(); }},
    {"SANS", AssetKind::StrokeFont, BuiltInSansFont, [](auto d) { return ParseStrokeFont(d).has_value(); }},
    {"LITT", AssetKind::StrokeFont, BuiltInLittFont, [](auto d) { return ParseStrokeFont(d).has_value(); }},
};

TEST(BuiltInDriver, DescribesTheCgaModes) {
    const auto driver = ParseDriver(BuiltInCgaDriver());
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->Name, "CGA");
    EXPECT_EQ(driver->Number, 1);
    // Fatal, unlike the checks around it, because the loop below indexes modes 0 to 4.
    ASSERT_EQ(driver->Modes.size(), 5u);
    const char* names[] = {"CGAC0", "CGAC1", "CGAC2", "CGAC3", "CGAHi"};
    for (int m = 0; m < 5; ++m) {
        const DriverMode& mode = driver->Modes[static_cast<std::size_t>(m)];
        EXPECT_EQ(mode.Name, names[m]);
        EXPECT_EQ(mode.Width, m == CGAHi ? 640 : 320);
        EXPECT_EQ(mode.Height, 200);
        EXPECT_EQ(mode.Colours, m == CGAHi ? 2 : 4);
        EXPECT_EQ(mode.Palette[0], (Rgb{0, 0, 0})) << "background of " << names[m];
    }
    // The whole palette of CGAC1 is compared, as the drawing colours 0 to 3 index it. CGAHi has
    // two colours, so only its entry 1 is checked after the black background.
    const std::array<Rgb, 4> c1{Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF}, Rgb{0xFF, 0xFF, 0xFF}};
    EXPECT_EQ(driver->Modes[CGAC1].Palette, c1);
    EXPECT_EQ(driver->Modes[CGAHi].Palette[1], (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(BuiltInStrokeFonts, CarryTheirNumbersAndMetrics) {
    const auto sans = ParseStrokeFont(BuiltInSansFont());
    const auto litt = ParseStrokeFont(BuiltInLittFont());
    ASSERT_TRUE(sans && litt);
    EXPECT_EQ(sans->Name, "SANS");
    EXPECT_EQ(sans->Number, 3);
    EXPECT_EQ(litt->Name, "LITT");
    EXPECT_EQ(litt->Number, 2);
    EXPECT_LE(litt->CellHeight, 14);
    // The pointers reach into the two optionals above, which stay alive until the test ends.
    for (const StrokeFont* font : {&*sans, &*litt}) {
        // A space has to move the pen without drawing, so its advance is positive and its stroke
        // list empty.
        EXPECT_GT(font->Glyph(' ').Advance, 0) << font->Name;
        EXPECT_TRUE(font->Glyph(' ').Strokes.empty()) << font->Name;
        for (int c = 33; c <= 126; ++c) {
            const StrokeGlyph& glyph = font->Glyph(static_cast<unsigned char>(c));
            EXPECT_FALSE(glyph.Strokes.empty()) << font->Name << " " << static_cast<char>(c);
            // The first command must be a move. Text drawing starts each glyph at the top-left
            // corner of its cell, so a leading line would leave a stray stroke from that corner.
            EXPECT_FALSE(glyph.Strokes.front().Draw) << font->Name << " " << static_cast<char>(c);
        }
        // Addresses are compared, not contents: a character outside the range yields the very
        // glyph of the space.
        EXPECT_EQ(&font->Glyph(7), &font->Glyph(' ')) << "outside 32..126 is the blank";
        EXPECT_EQ(&font->Glyph(255), &font->Glyph(' '));
    }
}

// The intact blob has to pass first. Otherwise a parser that refuses everything would pass the
// rest of the test.
TEST(DamagedBlobs, EveryTruncationIsRefused) {
    for (const BlobCase& b : Blobs) {
        const Blob blob = Copy(b.Data());
        ASSERT_TRUE(b.Accepts(blob)) << b.Name;
        for (std::size_t size = 0; size < blob.size(); ++size) {
            // A fresh buffer of exactly `size` bytes, so that a read past its
            // end is a read out of bounds for the sanitisers to see.
            const Blob cut(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_FALSE(b.Accepts(cut)) << b.Name << " cut to " << size << " bytes";
        }
        // The length must match from above too: one extra zero after the checksum is enough for a
        // refusal.
        Blob longer = blob;
        longer.push_back(0);
        EXPECT_FALSE(b.Accepts(longer)) << b.Name << " with a byte too many";
    }
}

TEST(DamagedBlobs, AnyFlippedBitIsRefused) {
    for (const BlobCase& b : Blobs) {
        const Blob blob = Copy(b.Data());
        // Every bit of the header and the checksum; every byte of the payload.
        for (std::size_t at = 0; at < blob.size(); ++at) {
            const bool framing = at < asset_format::HeaderSize || at >= blob.size() - asset_format::TrailerSize;
            // A framing byte gets eight trials, bits 0 to 7. A payload byte gets one, since the
            // step of 8 ends the loop after bit 0; this keeps the number of full parses down.
            for (int bit = 0; bit < 8; bit += framing ? 1 : 8) {
                Blob bad = blob;
                // Each trial starts from a fresh copy, so exactly one bit differs from the good
                // blob.
                bad[at] = static_cast<std::uint8_t>(bad[at] ^ (1u << bit));
                EXPECT_FALSE(b.Accepts(bad)) << b.Name << " byte " << at << " bit " << bit;
            }
        }
    }
}

// Blobs of the same kind are skipped because they are rightly accepted: SANS is a valid input for
// the parser behind LITT.
TEST(DamagedBlobs, AnotherKindOrVersionIsRefused) {
    for (const BlobCase& b : Blobs) {
        for (const BlobCase& other : Blobs) {
            if (other.Kind == b.Kind) continue;
            EXPECT_FALSE(b.Accepts(other.Data())) << b.Name << " given the " << other.Name;
        }
        // A correct checksum over a wrong version number.
        Blob bad = Copy(b.Data());
        bad[5] = static_cast<std::uint8_t>(bad[5] + 1);
        // The checksum covers all but the last four bytes and is stored low byte first: 0x11223344
        // becomes 44 33 22 11. With it put right, the version byte alone can cause the refusal.
        const auto crc = Crc32(std::span(bad).first(bad.size() - 4));
        for (int k = 0; k < 4; ++k) bad[bad.size() - 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(crc >> (8 * k));
        EXPECT_FALSE(b.Accepts(bad)) << b.Name << " of version " << int{bad[5]};
    }
}

// Values out of range behind a right checksum: each is refused on its own.
TEST(DamagedBlobs, OutOfRangeValuesAreRefusedDespiteARightChecksum) {
    struct Edit {
        const char* What;
        const BlobCase* Blob;
        std::size_t At;  // offset in the payload
        std::uint8_t Value;
    };
    const BlobCase& driver = Blobs[0];
    const BlobCase& bitmap = Blobs[1];
    const BlobCase& litt = Blobs[3];
    // LITT's payload: name "LITT" (5 bytes), number, cell height, cap height,
    // baseline, first, last; then the space (advance, count 0) and '!'.
    const std::size_t glyphs = 5 + 6;
    // The name, its length byte included, and six numbers put the space at offset 11. Its advance
    // and two-byte count fill 11 to 13, so '!' starts at 14 and its first command at 17, as pen, x
    // and y.
    const std::size_t bang = glyphs + 3;  // advance, count, then commands
    // The offsets follow the payload layout. In the driver, the first mode starts at 6 with a
    // six-byte name, then width, height and colours. Width is stored low byte first, so 320 is 40
    // 01; setting the byte at 13 to 0x10 gives 0x1040, which is 4160.
    const Edit edits[] = {
        {"driver name of length 0", &driver, 0, 0},
        {"driver name of length 200", &driver, 0, 200},
        {"driver name with a control character", &driver, 1, 7},
        {"driver number 0", &driver, 4, 0},
        {"driver number 11", &driver, 4, 11},
        {"no modes", &driver, 5, 0},
        {"9 modes", &driver, 5, 9},
        {"a mode of 3 colours", &driver, 6 + 6 + 4, 3},
        {"a mode 4160 pixels wide", &driver, 6 + 6 + 1, 0x10},
        {"bitmap font from 33", &bitmap, 0, 33},
        {"bitmap font to 127", &bitmap, 1, 127},
        {"bitmap font of 9 rows", &bitmap, 2, 9},
        {"font number 0", &litt, 5, 0},
        {"font number 5", &litt, 5, 5},
        {"cell height 0", &litt, 6, 0},
        {"cap height above the cell", &litt, 7, 40},
        {"baseline below the cell", &litt, 8, 11},
        {"first character 0", &litt, 9, 0},
        {"advance 200", &litt, glyphs, 200},
        {"more commands than bytes", &litt, bang + 2, 0xFF},
        {"a glyph that starts with a line", &litt, bang + 3, 1},
        {"an unknown pen command", &litt, bang + 3, 2},
        {"x beyond the grid", &litt, bang + 4, 128},
        {"y below the cell", &litt, bang + 5, 11},
    };
    for (const Edit& e : edits) {
        const Blob original = Copy(e.Blob->Data());
        Blob payload = PayloadOf(original);
        ASSERT_LT(e.At, payload.size()) << e.What;
        ASSERT_NE(payload[e.At], e.Value) << e.What << ": the edit must change something";
        payload[e.At] = e.Value;
        // Sealing again makes the checksum fit the edited payload, so the parser has to find the
        // bad value itself.
        const Blob resealed = asset_format::Seal(e.Blob->Kind, payload);
        EXPECT_FALSE(e.Blob->Accepts(resealed)) << e.What;
    }
    // Resealing the untouched payload gives the same, accepted blob.
    for (const BlobCase& b : Blobs) EXPECT_EQ(asset_format::Seal(b.Kind, PayloadOf(Copy(b.Data()))), Copy(b.Data()));
}

// Random damage behind a right checksum: whatever a parser accepts keeps
// the ranges the drawing code relies on.
TEST(DamagedBlobs, WhatSurvivesRandomDamageIsInRange) {
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 random(20240601);
    for (const BlobCase& b : Blobs) {
        const Blob payload = PayloadOf(Copy(b.Data()));
        for (int trial = 0; trial < 3000; ++trial) {
            Blob bad = payload;
            const int edits = 1 + static_cast<int>(random() % 4);
            // Edits may hit the same byte twice or write the value already there, so some trials
            // leave the payload valid.
            for (int k = 0; k < edits; ++k) bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
            // About one trial in four is also cut, to between 0 and size - 1 bytes.
            if (random() % 4 == 0) bad.resize(random() % bad.size());
            const Blob blob = asset_format::Seal(b.Kind, bad);
            if (b.Kind == AssetKind::StrokeFont) {
                if (const auto font = ParseStrokeFont(blob)) {
                    ASSERT_TRUE(font->Number >= 1 && font->Number <= 4);
                    for (const StrokeGlyph& glyph : font->Glyphs)
                        for (const StrokeCommand& c : glyph.Strokes)
                            ASSERT_TRUE(c.X >= 0 && c.Y >= 0 && c.Y < font->CellHeight);
                }
            } else if (b.Kind == AssetKind::Driver) {
                if (const auto driver = ParseDriver(blob)) {
                    ASSERT_FALSE(driver->Modes.empty());
                    for (const DriverMode& mode : driver->Modes)
                        ASSERT_TRUE(mode.Width > 0 && mode.Height > 0 && (mode.Colours == 2 || mode.Colours == 4));
                }
            } else {
                // Any bit pattern is a valid glyph row, so acceptance can be predicted exactly:
                // the full length and an untouched 32, 126 and 8 at the front. The length is
                // compared first, which keeps bad[0] from being read when the payload was cut to
                // nothing.
                const auto font = ParseBitmapFont(blob);
                ASSERT_EQ(font.has_value(), bad.size() == payload.size() && bad[0] == 32 && bad[1] == 126 && bad[2] == 8);
            }
        }
    }
}

}  // namespace
