/*
 * One process-wide callback lives in a function-local static: setting it replaces the previous
 * one, and running an empty one does nothing.
 */
#include "play/step_hook.h"

#include <utility>

namespace {
std::function<void()>& BallStepHook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void SetBallStepHook(std::function<void()> hook) { BallStepHook() = std::move(hook); }

void RunBallStepHook() {
    if (BallStepHook()) BallStepHook()();
}
