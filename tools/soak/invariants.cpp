// SPDX-License-Identifier: MIT
#include "tools/soak/invariants.h"

#include <algorithm>
#include <cstdint>

#include "game/state.h"
#include "machine/machine.h"

namespace {

// Compares state with fixed ranges and describes the first breach as text; nullopt means that
// nothing was found. OutOfRange takes both bounds as allowed and builds its message only on
// failure. The game and machine checks return at their first failing test, so later faults stay
// unreported until that one is gone.
std::optional<std::string> OutOfRange(const char* field, int value, int low, int high) {
    if (value >= low && value <= high) return std::nullopt;
    return std::string(field) + "=" + std::to_string(value) + " (allowed " + std::to_string(low) + ".." +
           std::to_string(high) + ")";
}

}  // namespace

std::optional<std::string> BrokenGameInvariant(const GameState& game) {
    if (auto broken = OutOfRange("BallY", game.BallY, 4, 182)) return broken;
    if (auto broken = OutOfRange("PaddleX", game.PaddleX, 9, 291)) return broken;
    if (auto broken = OutOfRange("Lives", game.Lives, -1, 4)) return broken;
    // 11 is the value once level 10 has been cleared, so it is in range.
    if (auto broken = OutOfRange("Level", game.Level, 1, 11)) return broken;
    if (auto broken = OutOfRange("TuneIndex", game.TuneIndex, 0, 40)) return broken;
    if (auto broken = OutOfRange("ObstacleCount", game.ObstacleCount, 0, 2)) return broken;
    return std::nullopt;
}

std::optional<std::string> BrokenMachineInvariant(const Machine& machine) {
    // One pass that the compiler can vectorise: any bit above the two of a
    // colour number, anywhere.
    std::uint8_t high = 0;
    // The mask drops bits 0 and 1: a pixel of 3 leaves 0, a pixel of 5 leaves 4. Which pixel it
    // was is searched for only after a failure.
    for (const std::uint8_t pixel : machine.Pixels) high |= static_cast<std::uint8_t>(pixel & 0xFC);
    if (high != 0) {
        const auto bad = std::find_if(machine.Pixels.begin(), machine.Pixels.end(),
                                      [](std::uint8_t pixel) { return pixel > 3; });
        // Pixels lie row by row: with a width of 320, index 645 is column 5 of row 2.
        const auto at = static_cast<int>(bad - machine.Pixels.begin());
        return "pixel (" + std::to_string(at % ScreenWidth) + "," + std::to_string(at / ScreenWidth) +
               ")=" + std::to_string(*bad);
    }
    if (auto broken = OutOfRange("CursorColumn", machine.CursorColumn, 0, TextColumns - 1)) return broken;
    if (auto broken = OutOfRange("CursorRow", machine.CursorRow, 0, TextRows - 1)) return broken;
    // Capacity itself passes, since a full buffer is a normal state.
    if (auto broken = OutOfRange("key buffer count", machine.Keys.Count(), 0, KeyBuffer::Capacity)) return broken;
    return std::nullopt;
}

std::optional<std::string> BrokenInvariant(const GameState& game, const Machine& machine) {
    if (auto broken = BrokenGameInvariant(game)) return broken;
    return BrokenMachineInvariant(machine);
}
