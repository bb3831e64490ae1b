// SPDX-License-Identifier: MIT
// One set of rules for the assets: what the compiler makes from the sources
// is what the program has built in, and an asset that breaks a rule is
// refused by the loader just as the compiler refuses it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "services/assets/asset_rules.h"
#include "services/assets/assets.h"
#include "services/builtin_assets.h"
#include "services/graphics.h"
#include "tools/assetc/asset_compiler.h"

namespace {

std::string Source(const char* name) {
    std::ifstream in(std::filesystem::path(ZUBZAB_SOURCE_DIR) / "assets" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

AssetBlob Copy(std::span<const std::uint8_t> bytes) { return AssetBlob(bytes.begin(), bytes.end()); }

TEST(AssetRules, TheSourcesCompileToTheBuiltInBlobs) {
    EXPECT_EQ(CompileDriverSource(Source("cga-driver.txt"), "cga-driver.txt"), Copy(BuiltInCgaDriver()));
    EXPECT_EQ(CompileBitmapFontSource(Source("font-8x8.txt"), "font-8x8.txt"), Copy(BuiltInBitmapFontData()));
    EXPECT_EQ(CompileStrokeFontSource(Source("font-sans.txt"), "font-sans.txt"), Copy(BuiltInSansFont()));
    EXPECT_EQ(CompileStrokeFontSource(Source("font-litt.txt"), "font-litt.txt"), Copy(BuiltInLittFont()));
}

TEST(AssetRules, WhatIsEncodedParsesBackAsItWas) {
    const DriverDescription driver = ParseDriver(BuiltInCgaDriver()).value();
    EXPECT_EQ(EncodeDriver(driver), Copy(BuiltInCgaDriver()));
    const StrokeFont litt = ParseStrokeFont(BuiltInLittFont()).value();
    EXPECT_EQ(EncodeStrokeFont(litt), Copy(BuiltInLittFont()));
    const BitmapFont font = ParseBitmapFont(BuiltInBitmapFontData()).value();
    EXPECT_EQ(EncodeBitmapFont(font), Copy(BuiltInBitmapFontData()));
}

// Each breaks one rule in an asset that is otherwise the built-in one. The
// rules find it, and so the loader refuses the blob that holds it; the
// compiler tests show the compiler refusing the same in a source.
TEST(AssetRules, TheLoaderRefusesWhatTheRulesForbid) {
    const struct {
        const char* What;
        std::function<void(DriverDescription&)> Spoil;
    } drivers[] = {
        {"a name with a byte above 0x7E", [](DriverDescription& d) { d.Name = "CG\x80"; }},
        {"a name with a blank", [](DriverDescription& d) { d.Name = "C A"; }},
        {"a mode name of 17 characters", [](DriverDescription& d) { d.Modes[0].Name = std::string(17, 'M'); }},
        {"another driver number than the game selects", [](DriverDescription& d) { d.Number = 2; }},
        {"no mode 1, the game's", [](DriverDescription& d) { d.Modes.resize(1); }},
        {"the game's mode 300x200", [](DriverDescription& d) { d.Modes[CGAC1].Width = 300; }},
        {"the game's mode in two colours", [](DriverDescription& d) { d.Modes[CGAC1].Colours = 2; }},
        {"a mode of three colours", [](DriverDescription& d) { d.Modes[CGAHi].Colours = 3; }},
        {"nine modes", [](DriverDescription& d) { d.Modes.resize(9, d.Modes[0]); }},
    };
    for (const auto& c : drivers) {
        DriverDescription driver = ParseDriver(BuiltInCgaDriver()).value();
        c.Spoil(driver);
        EXPECT_TRUE(asset_rules::DriverProblem(driver)) << c.What;
        EXPECT_FALSE(ParseDriver(EncodeDriver(driver))) << c.What;
    }
    const struct {
        const char* What;
        std::function<void(StrokeFont&)> Spoil;
    } fonts[] = {
        {"a name with a control character", [](StrokeFont& f) { f.Name = "LI\x01T"; }},
        {"font number 0, the bitmap font's", [](StrokeFont& f) { f.Number = 0; }},
        {"a cap height above the cell", [](StrokeFont& f) { f.CapHeight = f.CellHeight + 1; }},
        {"an advance of 0", [](StrokeFont& f) { f.Glyphs['A' - 32].Advance = 0; }},
        {"a stroke that starts with a line", [](StrokeFont& f) { f.Glyphs['A' - 32].Strokes[0].Draw = true; }},
        {"a point below the cell", [](StrokeFont& f) { f.Glyphs['A' - 32].Strokes[1].Y = static_cast<std::int8_t>(f.CellHeight); }},
        {"a point left of the grid", [](StrokeFont& f) { f.Glyphs['A' - 32].Strokes[1].X = -1; }},
        {"4097 pen moves", [](StrokeFont& f) { f.Glyphs['A' - 32].Strokes.resize(4097, StrokeCommand{true, 1, 1}); }},
    };
    for (const auto& c : fonts) {
        StrokeFont font = ParseStrokeFont(BuiltInLittFont()).value();
        c.Spoil(font);
        EXPECT_TRUE(asset_rules::StrokeFontProblem(font)) << c.What;
        EXPECT_FALSE(ParseStrokeFont(EncodeStrokeFont(font))) << c.What;
    }
}

}  // namespace
