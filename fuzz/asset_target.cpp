// SPDX-License-Identifier: MIT
// The asset parsers and the registration under bytes from the fuzzer, and
// whatever they accept put to use.

#include <climits>

#include "fuzz/fuzz_targets.h"
#include "hosts/headless/headless_run.h"
#include "services/assets/asset_format.h"
#include "services/builtin_assets.h"
#include "services/graphics.h"
#include "services/service_scope.h"
#include "tools/soak/invariants.h"

namespace {

using asset_format::AssetKind;

// The 95 characters from the blank to the tilde, as one string, so that a single OutTextXY draws
// every printable glyph of a font.
std::string AllPrintable() {
    std::string text;
    for (int c = 32; c <= 126; ++c) text.push_back(static_cast<char>(c));
    return text;
}

// Registers the blob even when ParseDriver refuses it, so that a difference between the two shows
// in either direction. An agreed refusal is a good result; an accepted driver must register under
// its own number.
std::optional<std::string> UseDriver(std::span<const std::uint8_t> blob) {
    const auto parsed = ParseDriver(blob);
    const int number = RegisterGraphDriver(blob);
    if (parsed.has_value() != (number >= 0)) return "ParseDriver and RegisterGraphDriver disagree";
    if (!parsed) return std::nullopt;
    if (number != parsed->Number) return "RegisterGraphDriver gave " + std::to_string(number);
    const int modes = static_cast<int>(parsed->Modes.size());
    // One mode before the list and one after it are tried as well: with two modes, -1, 0, 1 and 2,
    // of which -1 and 2 must be refused.
    for (int mode = -1; mode <= modes; ++mode) {
        InitGraph(number, mode, "");
        const int result = GraphResult();
        // The range check comes first, so that the modes are never indexed with -1 or with their
        // count. A listed mode still counts as unusable unless it has the screen's size and four
        // colours.
        const bool usable = mode >= 0 && mode < modes && parsed->Modes[static_cast<std::size_t>(mode)].Width == ScreenWidth &&
                            parsed->Modes[static_cast<std::size_t>(mode)].Height == ScreenHeight &&
                            parsed->Modes[static_cast<std::size_t>(mode)].Colours == 4;
        if ((result == grOk) != usable) return "InitGraph of mode " + std::to_string(mode) + " gave " + std::to_string(result);
        // Drawing follows a refused mode too: the line, which starts off the screen, must leave
        // the machine's invariants whole either way.
        SetColor(3);
        Line(-5, -5, 400, 300);
        if (auto broken = BrokenMachineInvariant(TheMachine())) return "after mode " + std::to_string(mode) + ": " + *broken;
    }
    return std::nullopt;
}

std::optional<std::string> UseBitmapFont(std::span<const std::uint8_t> blob) {
    const auto parsed = ParseBitmapFont(blob);
    const int number = RegisterGraphFont(blob);
    // A bitmap font registers as DefaultFont and nothing else, so success is that exact number,
    // not merely one that is not negative.
    if (parsed.has_value() != (number == DefaultFont)) return "ParseBitmapFont and RegisterGraphFont disagree";
    if (!parsed) return std::nullopt;
    // The run starts with nothing registered, and text needs a graphics mode to be drawn in, so
    // the built-in driver goes in first.
    if (RegisterGraphDriver(BuiltInCgaDriver()) < 0) return "the built-in driver does not register";
    InitGraph(CGA, CGAC1, "");
    SetTextStyle(DefaultFont, HorizDir, 3);
    OutTextXY(-7, 190, AllPrintable());
    if (auto broken = BrokenMachineInvariant(TheMachine())) return *broken;
    // Characters outside 32..126 are blank.
    for (int c = 0; c < 256; ++c) {
        // The counter is an int because an unsigned char would wrap from 255 to 0 and never end
        // the loop.
        if (c >= BitmapFont::First && c <= BitmapFont::Last) continue;
        for (const std::uint8_t row : parsed->Glyph(static_cast<unsigned char>(c))) {
            if (row != 0) return "character " + std::to_string(c) + " is not blank";
        }
    }
    return std::nullopt;
}

// Checks that parser and registration agree, as UseDriver does, then draws and measures text with
// the font under the number it was given.
std::optional<std::string> UseStrokeFont(std::span<const std::uint8_t> blob) {
    const auto parsed = ParseStrokeFont(blob);
    const int number = RegisterGraphFont(blob);
    if (parsed.has_value() != (number >= 0)) return "ParseStrokeFont and RegisterGraphFont disagree";
    if (!parsed) return std::nullopt;
    if (number != parsed->Number) return "RegisterGraphFont gave " + std::to_string(number);
    if (RegisterGraphDriver(BuiltInCgaDriver()) < 0) return "the built-in driver does not register";
    InitGraph(CGA, CGAC1, "");
    // Three codes outside the printable range, 1, 127 and 255, are added to reach the handling of
    // characters beyond 32 to 126.
    const std::string text = AllPrintable() + "\x01\x7f\xff";
    // Places on the screen, off it and at the limits of int, where adding a glyph's offset or a
    // text's width to the position could overflow.
    const int places[][2] = {{0, 0}, {10, 100}, {300, 190}, {-300, -20}, {-5000, 150},
                             {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 50}, {50, INT_MAX}};
    for (const int size : {1, 2, 4, 7, 10, 11}) {
        SetTextStyle(number, HorizDir, size);
        for (const auto& place : places) {
            OutTextXY(place[0], place[1], text);
            OutTextXY(place[0], place[1], "Lives left : 3");
        }
        if (TextWidth(text) < 0 || TextHeight(text) < 0) return "a negative text size at size " + std::to_string(size);
    }
    return BrokenMachineInvariant(TheMachine());
}

}  // namespace

// The first byte modulo 6 picks the case, so every value is usable: 10 gives 4, a sealed bitmap
// font. A lone byte leaves an empty rest, which is still tried.
std::optional<std::string> FuzzAssets(std::span<const std::uint8_t> data) {
    if (data.empty()) return std::nullopt;
    const auto input = static_cast<AssetInput>(data[0] % 6);
    const auto rest = data.subspan(1);
    std::vector<std::uint8_t> sealed;
    // The span returned points into sealed, which is therefore declared outside the lambda and
    // must outlive the Use call that reads it. A second call would replace those bytes.
    auto blobOf = [&](AssetKind kind) {
        sealed = asset_format::Seal(kind, rest);
        return std::span<const std::uint8_t>(sealed);
    };
    // A fresh run for every input: nothing registered, a blank screen.
    HeadlessRun run;
    std::optional<std::string> problem;
    run.Run([&] {
        switch (input) {
            case AssetInput::Driver: problem = UseDriver(rest); break;
            case AssetInput::BitmapFont: problem = UseBitmapFont(rest); break;
            case AssetInput::StrokeFont: problem = UseStrokeFont(rest); break;
            case AssetInput::SealedDriver: problem = UseDriver(blobOf(AssetKind::Driver)); break;
            case AssetInput::SealedBitmapFont: problem = UseBitmapFont(blobOf(AssetKind::BitmapFont)); break;
            case AssetInput::SealedStrokeFont: problem = UseStrokeFont(blobOf(AssetKind::StrokeFont)); break;
        }
    });
    return problem;
}
