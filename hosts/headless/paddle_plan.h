// SPDX-License-Identifier: MIT
#pragma once
// Where the paddle can be when the ball comes down to it, and with which
// turns. The paddle runs by itself and a key only reverses it, so its
// position after n paddle steps is a matter of when it was turned; the
// level search aims with this and lets the game decide what the aim does.

#include <cstdint>
#include <functional>
#include <vector>

struct PaddleState {
    int X = 0;
    bool Right = false;
    bool operator==(const PaddleState&) const = default;
};

// One paddle step as MovePaddle takes it: turned by the key it read, if
// `turn`, then on by a pixel, turning at the ends (9 and 291).
PaddleState PaddleStepped(PaddleState paddle, bool turn);

struct PaddlePlan {
    PaddleState End;          // after the last paddle step
    std::vector<int> Turns;   // the paddle steps (0 = the first) that read a turning key, in order
};

// Every state the paddle can be in after `steps` paddle steps from `start`
// that `wanted` takes, each once, with the fewest turns that get it there;
// without turns first.
std::vector<PaddlePlan> PaddlePlans(PaddleState start, int steps,
                                    const std::function<bool(PaddleState)>& wanted = [](PaddleState) { return true; });
