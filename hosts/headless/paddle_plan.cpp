// SPDX-License-Identifier: MIT
#include "hosts/headless/paddle_plan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace {

// Works out where the paddle can stand after a given number of steps, with the fewest turns that
// bring it there. Each position and direction becomes one index into flat arrays, and a table
// built once from the step rule says where an index goes with and without a turn. The planner
// walks that table forward step by step, keeping the cheapest way into each state, then follows
// the recorded predecessors back to list the turns.
constexpr int LeftEnd = 9;
constexpr int RightEnd = 291;
constexpr int States = (RightEnd - LeftEnd + 1) * 2;

// Left is even and right is odd: X 10 running right is (10 - 9) * 2 + 1 = 3, and StateAt(3) gives
// it back. An X beyond the ends has no index.
int IndexOf(PaddleState paddle) { return (paddle.X - LeftEnd) * 2 + (paddle.Right ? 1 : 0); }
PaddleState StateAt(int index) { return {LeftEnd + index / 2, index % 2 == 1}; }

PaddleState PaddleSteppedFrom(PaddleState paddle, bool turn);

// Where each state goes in one paddle step, without a turn and with one.
struct Steps {
    std::array<std::array<std::int16_t, 2>, States> To{};
    Steps() {
        for (int s = 0; s < States; ++s)
            for (const bool turn : {false, true})
                To[static_cast<std::size_t>(s)][turn ? 1 : 0] =
                    static_cast<std::int16_t>(IndexOf(PaddleSteppedFrom(StateAt(s), turn)));
    }
};

}  // namespace

namespace {
PaddleState PaddleSteppedFrom(PaddleState paddle, bool turn) {
    if (turn) paddle.Right = !paddle.Right;
    // Right first, then left on what that left, as the game tests them.
    if (paddle.Right) {
        if (paddle.X > RightEnd - 1) paddle.Right = false;
        if (paddle.X <= RightEnd - 1) ++paddle.X;
    }
    // Not an else: at 291 running right the paddle was just turned above and moves to 290 in this
    // same step. At 9 running left it only turns, and stays at 9 until the next step.
    if (!paddle.Right) {
        if (paddle.X < LeftEnd + 1) paddle.Right = true;
        if (paddle.X >= LeftEnd + 1) --paddle.X;
    }
    return paddle;
}
}  // namespace

PaddleState PaddleStepped(PaddleState paddle, bool turn) { return PaddleSteppedFrom(paddle, turn); }

std::vector<PaddlePlan> PaddlePlans(PaddleState start, int steps, const std::function<bool(PaddleState)>& wanted) {
    steps = std::max(steps, 0);
    if (start.X < LeftEnd || start.X > RightEnd) {
        // Not where the game ever has it: only where it runs by itself.
        PaddlePlan plan{.End = start};
        for (int i = 0; i < steps; ++i) plan.End = PaddleStepped(plan.End, false);
        if (!wanted(plan.End)) return {};
        return {plan};
    }
    constexpr std::uint16_t Unreached = std::numeric_limits<std::uint16_t>::max();
    // The fewest turns to each state after each step, and where it came
    // from: the state before, times two, plus one when the step turned.
    std::vector<std::uint16_t> turns(States, Unreached), next(States);
    std::vector<std::int16_t> from(static_cast<std::size_t>(steps) * States, -1);
    static const Steps table;
    turns[static_cast<std::size_t>(IndexOf(start))] = 0;
    for (int step = 0; step < steps; ++step) {
        std::fill(next.begin(), next.end(), Unreached);
        std::int16_t* came = from.data() + static_cast<std::size_t>(step) * States;
        for (int s = 0; s < States; ++s) {
            if (turns[static_cast<std::size_t>(s)] == Unreached) continue;
            for (const int turn : {0, 1}) {
                const int t = table.To[static_cast<std::size_t>(s)][static_cast<std::size_t>(turn)];
                const auto cost = static_cast<std::uint16_t>(turns[static_cast<std::size_t>(s)] + turn);
                if (cost < next[static_cast<std::size_t>(t)]) {
                    next[static_cast<std::size_t>(t)] = cost;
                    // State 3 left with a turn is kept as 7: odd means turned, and 7 / 2 gives
                    // back 3. On equal cost the first predecessor found stays.
                    came[t] = static_cast<std::int16_t>(s * 2 + turn);
                }
            }
        }
        std::swap(turns, next);
    }

    std::vector<PaddlePlan> plans;
    for (int s = 0; s < States; ++s) {
        if (turns[static_cast<std::size_t>(s)] == Unreached || !wanted(StateAt(s))) continue;
        PaddlePlan plan{.End = StateAt(s)};
        // Backwards from the last step, since only predecessors were kept; the turns come out
        // latest first and are reversed below.
        for (int step = steps - 1, at = s; step >= 0; --step) {
            const int came = from[static_cast<std::size_t>(step) * States + static_cast<std::size_t>(at)];
            if (came % 2 == 1) plan.Turns.push_back(step);
            at = came / 2;
        }
        std::reverse(plan.Turns.begin(), plan.Turns.end());
        plans.push_back(std::move(plan));
    }
    // Stable, so plans with equally many turns stay in index order, from the left end to the
    // right.
    std::stable_sort(plans.begin(), plans.end(),
                     [](const PaddlePlan& a, const PaddlePlan& b) { return a.Turns.size() < b.Turns.size(); });
    return plans;
}
