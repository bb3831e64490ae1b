// SPDX-License-Identifier: MIT
#include "hosts/headless/paddle_plan.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

constexpr int LeftEnd = 9;
constexpr int RightEnd = 291;
constexpr int States = (RightEnd - LeftEnd + 1) * 2;

int IndexOf(PaddleState paddle) { return (paddle.X - LeftEnd) * 2 + (paddle.Right ? 1 : 0); }
PaddleState StateAt(int index) { return {LeftEnd + index / 2, index % 2 == 1}; }

}  // namespace

PaddleState PaddleStepped(PaddleState paddle, bool turn) {
    if (turn) paddle.Right = !paddle.Right;
    // Right first, then left on what that left, as the game tests them.
    if (paddle.Right) {
        if (paddle.X > RightEnd - 1) paddle.Right = false;
        if (paddle.X <= RightEnd - 1) ++paddle.X;
    }
    if (!paddle.Right) {
        if (paddle.X < LeftEnd + 1) paddle.Right = true;
        if (paddle.X >= LeftEnd + 1) --paddle.X;
    }
    return paddle;
}

std::vector<PaddlePlan> PaddlePlans(PaddleState start, int steps) {
    if (start.X < LeftEnd || start.X > RightEnd) {
        // Not where the game ever has it: only where it runs by itself.
        PaddlePlan plan{.End = start};
        for (int i = 0; i < steps; ++i) plan.End = PaddleStepped(plan.End, false);
        return {plan};
    }
    constexpr std::uint16_t Unreached = std::numeric_limits<std::uint16_t>::max();
    // The fewest turns to each state after each step, and where it came
    // from: the state before, times two, plus one when the step turned.
    std::vector<std::uint16_t> turns(States, Unreached);
    std::vector<std::vector<std::int16_t>> from(static_cast<std::size_t>(std::max(steps, 0)),
                                                std::vector<std::int16_t>(States, -1));
    turns[static_cast<std::size_t>(IndexOf(start))] = 0;
    for (int step = 0; step < steps; ++step) {
        std::vector<std::uint16_t> next(States, Unreached);
        auto& came = from[static_cast<std::size_t>(step)];
        for (int s = 0; s < States; ++s) {
            if (turns[static_cast<std::size_t>(s)] == Unreached) continue;
            for (const bool turn : {false, true}) {
                const int t = IndexOf(PaddleStepped(StateAt(s), turn));
                const auto cost = static_cast<std::uint16_t>(turns[static_cast<std::size_t>(s)] + (turn ? 1 : 0));
                if (cost < next[static_cast<std::size_t>(t)]) {
                    next[static_cast<std::size_t>(t)] = cost;
                    came[static_cast<std::size_t>(t)] = static_cast<std::int16_t>(s * 2 + (turn ? 1 : 0));
                }
            }
        }
        turns = std::move(next);
    }

    std::vector<PaddlePlan> plans;
    for (int s = 0; s < States; ++s) {
        if (turns[static_cast<std::size_t>(s)] == Unreached) continue;
        PaddlePlan plan{.End = StateAt(s)};
        for (int step = steps - 1, at = s; step >= 0; --step) {
            const int came = from[static_cast<std::size_t>(step)][static_cast<std::size_t>(at)];
            if (came % 2 == 1) plan.Turns.push_back(step);
            at = came / 2;
        }
        std::reverse(plan.Turns.begin(), plan.Turns.end());
        plans.push_back(std::move(plan));
    }
    std::stable_sort(plans.begin(), plans.end(),
                     [](const PaddlePlan& a, const PaddlePlan& b) { return a.Turns.size() < b.Turns.size(); });
    return plans;
}
