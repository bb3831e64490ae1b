// SPDX-License-Identifier: MIT
#include "apps/zubzab-sim/ball_trace.h"

#include "game/state.h"

std::string BallTraceLine(std::uint64_t timeMs, const GameState& game) {
    auto flag = [](bool b) { return b ? "1" : "0"; };
    std::string line = "t=" + std::to_string(timeMs);
    line += " level=" + std::to_string(game.Level);
    line += " lives=" + std::to_string(game.Lives);
    line += " ball=" + std::to_string(game.BallX) + "," + std::to_string(game.BallY);
    line += std::string(" up=") + flag(game.BallUp);
    line += std::string(" left=") + flag(game.BallLeft);
    line += " paddle=" + std::to_string(game.PaddleX);
    line += std::string(" right=") + flag(game.PaddleRight);
    // Both obstacles, as the record holds them; on levels without obstacles
    // these are whatever the last level left.
    line += " obstacles=" + std::to_string(game.Obstacles[0].X) + "," + std::to_string(game.Obstacles[1].X);
    return line;
}
