// SPDX-License-Identifier: MIT
#pragma once
// The rules every built-in asset keeps, written once: the asset compiler
// checks each value of a source against them as it reads it (so that it can
// name the line), and checks the whole asset before it writes the blob; the
// parsers check every blob against the same whole-asset rules. So whatever
// builds, loads, and whatever loads, the game can use.
//
// Each function returns what is wrong, or nullopt.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "services/assets/assets.h"

namespace asset_rules {

// Names of drivers, modes and fonts: 1..16 printable characters, no blank.
inline constexpr std::size_t MaxNameLength = 16;
inline constexpr int FirstNameCharacter = 0x21;
inline constexpr int LastNameCharacter = 0x7E;

// The driver and mode the game enters (InitGraph(CGA, CGAC1)): a driver
// must be that one, and its mode must fit the machine's screen.
inline constexpr int GameDriverNumber = 1;
inline constexpr int GameMode = 1;
inline constexpr int GameModeColours = 4;
inline constexpr int MaxModes = 8;
inline constexpr int MaxModeSide = 1024;

// Stroked fonts: numbers 1..4 (font 0 is the built-in bitmap font), a grid
// of x 0..127 and y 0..cell height - 1.
inline constexpr int FirstFontNumber = 1;
inline constexpr int LastFontNumber = 4;
inline constexpr int MaxCellHeight = 127;
inline constexpr int MaxGridX = 127;
inline constexpr int MaxAdvance = 127;
inline constexpr std::size_t MaxStrokeCommands = 4096;

// One value each, as a source gives it.
std::optional<std::string> NameProblem(std::string_view name);
std::optional<std::string> DriverNumberProblem(long number);
std::optional<std::string> ModeSizeProblem(long width, long height);
std::optional<std::string> ColourCountProblem(long colours);
std::optional<std::string> FontNumberProblem(long number);
std::optional<std::string> CellProblem(long cellHeight, long capHeight, long baseline);
std::optional<std::string> AdvanceProblem(long advance);
std::optional<std::string> PointProblem(long x, long y, long cellHeight);
std::optional<std::string> StrokeCountProblem(std::size_t commands);

// A whole asset: every rule above that applies, and those across values.
// `Mode` and `Character` say where a problem lies when it lies in one
// (a mode number, a character code), else -1.
struct Problem {
    std::string Message;
    int Mode = -1;
    int Character = -1;
};
std::optional<Problem> DriverProblem(const DriverDescription& driver);
std::optional<Problem> StrokeFontProblem(const StrokeFont& font);

}  // namespace asset_rules
