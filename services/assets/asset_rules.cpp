// SPDX-License-Identifier: MIT
#include "services/assets/asset_rules.h"

#include "cli/quoted.h"
#include "machine/machine.h"

namespace asset_rules {

namespace {

// Only words the message; the caller has already compared. Both bounds are inclusive: a width of 0
// gives "width 0 is out of range 1..1024".
std::string OutOfRange(const char* what, long value, long low, long high) {
    return std::string(what) + " " + std::to_string(value) + " is out of range " + std::to_string(low) + ".." +
           std::to_string(high);
}

// Turns the result of a one-value rule into a Problem that knows its place, and passes nullopt on,
// so the whole-asset checks can return at the first failure.
template <typename Found>
std::optional<Problem> In(Found found, int mode, int character) {
    if (!found) return std::nullopt;
    return Problem{std::move(*found), mode, character};
}

}  // namespace

std::optional<std::string> NameProblem(std::string_view name) {
    if (name.empty() || name.size() > MaxNameLength) {
        return "a name has 1 to " + std::to_string(MaxNameLength) + " characters, " + Quoted(name) + " has " +
               std::to_string(name.size());
    }
    for (const char c : name) {
        // Compared as 0..255 whether or not char is signed: byte 0xE9 counts as 233 and is
        // refused, as is a blank (0x20), just below the first allowed code.
        const int code = static_cast<unsigned char>(c);
        if (code < FirstNameCharacter || code > LastNameCharacter) {
            return "the name " + Quoted(name) + " holds a character outside the printable ones (0x21..0x7E)";
        }
    }
    return std::nullopt;
}

std::optional<std::string> DriverNumberProblem(long number) {
    if (number == GameDriverNumber) return std::nullopt;
    return "driver number " + std::to_string(number) + " is not " + std::to_string(GameDriverNumber) +
           ", the driver the game selects";
}

std::optional<std::string> ModeSizeProblem(long width, long height) {
    // The width is judged first, so a size wrong in both directions is reported by its width
    // alone.
    if (width < 1 || width > MaxModeSide) return OutOfRange("width", width, 1, MaxModeSide);
    if (height < 1 || height > MaxModeSide) return OutOfRange("height", height, 1, MaxModeSide);
    return std::nullopt;
}

std::optional<std::string> ColourCountProblem(long colours) {
    // A count of 3 is refused too. The upper value matches the four entries of
    // DriverMode::Palette, which the encoder indexes by colour.
    if (colours == 2 || colours == 4) return std::nullopt;
    return "a mode has 2 or 4 colours, this one has " + std::to_string(colours);
}

std::optional<std::string> FontNumberProblem(long number) {
    if (number >= FirstFontNumber && number <= LastFontNumber) return std::nullopt;
    return OutOfRange("font number", number, FirstFontNumber, LastFontNumber);
}

std::optional<std::string> CellProblem(long cellHeight, long capHeight, long baseline) {
    // The cell height must be judged first, because it is the upper bound of the two values below;
    // an unchecked 0 would give them empty ranges.
    if (cellHeight < 1 || cellHeight > MaxCellHeight) return OutOfRange("cell height", cellHeight, 1, MaxCellHeight);
    if (capHeight < 1 || capHeight > cellHeight) return OutOfRange("cap height", capHeight, 1, cellHeight);
    // The baseline is a row index counted from 0, while the cap height is a number of rows: in a
    // cell of 32 rows the cap height may be 32, but the baseline at most 31.
    if (baseline < 0 || baseline >= cellHeight) return OutOfRange("baseline", baseline, 0, cellHeight - 1);
    return std::nullopt;
}

std::optional<std::string> AdvanceProblem(long advance) {
    // Zero is refused even for a character without strokes, so a blank needs a width as well.
    if (advance >= 1 && advance <= MaxAdvance) return std::nullopt;
    return OutOfRange("advance", advance, 1, MaxAdvance);
}

std::optional<std::string> PointProblem(long x, long y, long cellHeight) {
    // The x limit is fixed, but the y limit follows the font: with a cell height of 32, y 31
    // passes and y 32 does not.
    if (x >= 0 && x <= MaxGridX && y >= 0 && y < cellHeight) return std::nullopt;
    return "point " + std::to_string(x) + "," + std::to_string(y) + " lies outside the grid (x 0.." +
           std::to_string(MaxGridX) + ", y 0.." + std::to_string(cellHeight - 1) + ")";
}

std::optional<std::string> StrokeCountProblem(std::size_t commands) {
    // Moves count as well as draws. The limit itself is allowed and fits the 16-bit count field of
    // the blob.
    if (commands <= MaxStrokeCommands) return std::nullopt;
    return "too many strokes in one character (" + std::to_string(commands) + " pen moves, at most " +
           std::to_string(MaxStrokeCommands) + ")";
}

// Stops at the first problem, going from the driver's own values to each mode and then to the mode
// the game needs. The parser calls this on a driver it has read completely.
std::optional<Problem> DriverProblem(const DriverDescription& driver) {
    if (auto p = In(NameProblem(driver.Name), -1, -1)) return p;
    if (auto p = In(DriverNumberProblem(driver.Number), -1, -1)) return p;
    const auto count = static_cast<long>(driver.Modes.size());
    if (count < 1 || count > MaxModes) {
        return Problem{"a driver has 1 to " + std::to_string(MaxModes) + " modes, this one has " + std::to_string(count)};
    }
    // The index is the mode number, so it goes into each Problem as the place of the fault.
    for (int m = 0; m < count; ++m) {
        const DriverMode& mode = driver.Modes[static_cast<std::size_t>(m)];
        if (auto p = In(NameProblem(mode.Name), m, -1)) return p;
        if (auto p = In(ModeSizeProblem(mode.Width, mode.Height), m, -1)) return p;
        if (auto p = In(ColourCountProblem(mode.Colours), m, -1)) return p;
    }
    // This must come before the access below: a driver with a single mode passes the count check,
    // but it has only mode 0, and Modes[1] would lie past its end.
    if (count <= GameMode) {
        return Problem{"the driver has no mode " + std::to_string(GameMode) + ", the one the game draws in"};
    }
    const DriverMode& game = driver.Modes[GameMode];
    // Other modes need only keep the general limits; this one must match the screen exactly, as
    // the game draws in it.
    if (game.Width != ScreenWidth || game.Height != ScreenHeight || game.Colours != GameModeColours) {
        return Problem{"the game draws in mode " + std::to_string(GameMode) + ", which must be " +
                           std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + " with " +
                           std::to_string(GameModeColours) + " colours; this one is " + std::to_string(game.Width) +
                           "x" + std::to_string(game.Height) + " with " + std::to_string(game.Colours),
                       GameMode};
    }
    return std::nullopt;
}

std::optional<Problem> StrokeFontProblem(const StrokeFont& font) {
    if (auto p = In(NameProblem(font.Name), -1, -1)) return p;
    if (auto p = In(FontNumberProblem(font.Number), -1, -1)) return p;
    // Needed before the characters are looked at, because the cell height bounds the y of every
    // point below.
    if (auto p = In(CellProblem(font.CellHeight, font.CapHeight, font.Baseline), -1, -1)) return p;
    // Runs over character codes, not indexes, so that a Problem can name the character. The codes
    // stay within 32..126, so Glyph never falls back to its blank here.
    for (int c = BitmapFont::First; c <= BitmapFont::Last; ++c) {
        const StrokeGlyph& glyph = font.Glyph(static_cast<unsigned char>(c));
        if (auto p = In(AdvanceProblem(glyph.Advance), -1, c)) return p;
        if (auto p = In(StrokeCountProblem(glyph.Strokes.size()), -1, c)) return p;
        // A stroke begins with a move: no line from nowhere.
        if (!glyph.Strokes.empty() && glyph.Strokes.front().Draw) return Problem{"a character's strokes begin with a move", -1, c};
        // Points of moves are checked like those of draws, so the pen stays on the grid even when
        // it draws nothing.
        for (const StrokeCommand& command : glyph.Strokes) {
            if (auto p = In(PointProblem(command.X, command.Y, font.CellHeight), -1, c)) return p;
        }
    }
    return std::nullopt;
}

}  // namespace asset_rules
