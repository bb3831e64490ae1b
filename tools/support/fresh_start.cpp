/*
 * Puts new values in place of the process-wide state that a run changes, so that nothing carries
 * over into the next run.
 */
#include "tools/support/fresh_start.h"

#include "game/program.h"
#include "game/state.h"
#include "platform/assets.h"
#include "platform/graphics_state.h"
#include "platform/machine.h"
#include "play/step_hook.h"

void StartAfresh() {
    TheMachine() = Machine{};
    Graphics() = GraphicsLibrary{};
    Game = GameState{};
    ProgramAssets() = GraphicsAssets{BuiltInCgaDriver(), BuiltInSansFont(), BuiltInLittFont()};
    SetBallStepHook(nullptr);
}
