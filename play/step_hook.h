#pragma once
// One neutral hook into play: called at the end of every ball step, so that a
// tool can follow a game (the trace of the headless runner). The game does
// not know who listens.

#include <functional>

void SetBallStepHook(std::function<void()> hook);
void RunBallStepHook();
