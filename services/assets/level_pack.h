// SPDX-License-Identifier: MIT
#pragma once
// A level pack: the text a player writes, one drawing operation a line in
// the words of the game's level lists, and what it parses into. The ten
// levels of the game are such a pack (assets/zubzab.pack), checked
// by the asset compiler, compiled in as data, and drawn by the same interpreter (DrawLevel,
// game/play/levels.h) as any player's pack. docs/levels.md is the grammar.
//
//   pack "Hatches"
//   level
//   CutGoalGap 160
//   Bar 6 70 40 90
//   OutTextXY centre 30 "ZUB"
//   Obstacle 70 61 237 62 right
//
// The parser never waits and never throws on any input: a text that breaks
// a rule gives every error it holds, each with its line and column, and no
// pack. Whatever parses keeps every bound below, so it draws and plays
// within them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace level_pack {

inline constexpr std::size_t MaxFileBytes = 256 * 1024;
inline constexpr std::size_t MaxNameLength = 40;
inline constexpr std::size_t MaxLevels = 99;
inline constexpr std::size_t MaxOperations = 500;  // a level's operations, Obstacle included
inline constexpr std::size_t MaxObstacles = 2;     // a level's Obstacle lines
inline constexpr std::size_t MaxTextLength = 80;
inline constexpr int MinNumber = -1000;
inline constexpr int MaxNumber = 1000;
// Texts hold the characters every font of the game draws: ' ' to '~'.
inline constexpr char FirstTextCharacter = ' ';
inline constexpr char LastTextCharacter = '~';
// A file with more errors than this says how many more there were.
inline constexpr std::size_t MaxErrorsListed = 100;

}  // namespace level_pack

// The operations, by their words in a pack.
enum class LevelWord : std::uint8_t {
    SetColor,      // colour
    SetLineStyle,  // style, pattern, thickness
    SetFillStyle,  // pattern, colour
    SetTextStyle,  // font, direction, size
    Line,          // x1, y1, x2, y2
    Rectangle,     // x1, y1, x2, y2
    Bar,           // x1, y1, x2, y2
    Circle,        // x, y, radius
    FloodFill,     // x, y, border colour
    OutTextXY,     // x (or centre), y, text
    CutGoalGap,    // column
    Obstacle,      // Y, MinX, MaxX, X, then 1 moving left or 0 moving right
};

// The word as a pack writes it ("SetColor").
std::string_view LevelWordName(LevelWord word);

struct LevelOperation {
    LevelWord Word = LevelWord::SetColor;
    // The numbers in the order they are written, named constants as their
    // values (BkSlashFill 5, ThickWidth 3, right 0, left 1); the rest 0.
    std::array<std::int16_t, 5> Numbers{};
    // OutTextXY only: its column is CentreX of the text, not Numbers[0].
    bool Centred = false;
    std::string Text;  // OutTextXY only
    int Line = 0;      // where it stands in the file, from 1
    bool operator==(const LevelOperation&) const = default;
};

struct Level {
    std::vector<LevelOperation> Operations;  // in the order they are drawn
    int Line = 0;                            // its `level` line
    bool operator==(const Level&) const = default;
};

struct LevelPack {
    std::string Name;
    std::vector<Level> Levels;  // level 1 first; 1..MaxLevels of them
    std::string Sha256;         // of the whole text, 64 lower-case hex digits
    bool operator==(const LevelPack&) const = default;
};

// One error; Line and Column count from 1 (Column 0: the line as a whole,
// Line 0: the file as a whole).
struct LevelPackError {
    int Line = 0;
    int Column = 0;
    std::string Message;
};

// "line 7, column 12: Bar takes 4 numbers, found 3".
std::string LevelPackErrorText(const LevelPackError& error);

struct ParsedLevelPack {
    std::optional<LevelPack> Pack;       // only when Errors is empty
    std::vector<LevelPackError> Errors;  // in the order of the file
};

ParsedLevelPack ParseLevelPack(std::string_view text);

// The pack in the file at `path` (read through cli/input_file.h, at most
// MaxFileBytes), or what is wrong: that it cannot be read, or each error
// of its text as LevelPackErrorText gives it.
struct LevelPackFile {
    std::optional<LevelPack> Pack;
    std::vector<std::string> Errors;
};
LevelPackFile ReadLevelPackFile(const std::string& path);
