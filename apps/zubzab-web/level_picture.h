// SPDX-License-Identifier: MIT
#pragma once
// The level editor's picture: one level of a pack's text as the game shows
// it when its first attempt begins (ShowLevelStart), drawn by the game
// itself on a machine of its own, so that the game the page plays is set
// aside meanwhile and goes on as it was.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/machine.h"

class LevelPicture {
public:
    // Parses `text` and, when it is a good pack, draws its level `level`
    // (1 is the first; one past the pack's end draws its last) and answers
    // "". Otherwise answers every error, one a line, in the parser's words,
    // and the picture stays as it was.
    const std::string& Draw(std::string_view text, int level);

    // The picture as RGBA pixels, ScreenWidth x ScreenHeight.
    const std::uint8_t* Rgba() const { return rgba_.data(); }
    // The number of levels of the pack drawn last.
    int Levels() const { return levels_; }

private:
    std::array<std::uint8_t, ScreenWidth * ScreenHeight * 4> rgba_{};
    std::string answer_;
    int levels_ = 0;
};
