// SPDX-License-Identifier: MIT
// The game and its services used with no run of the program alive: a fault
// of the caller, which is named before the program aborts, in every build.

#include <gtest/gtest.h>

#include <functional>

#include "game/play/paddle.h"
#include "game/run.h"
#include "game/title.h"
#include "services/console.h"
#include "services/graphics.h"
#include "services/service_scope.h"

namespace {

struct OutsideCase {
    const char* Name;
    std::function<void()> Use;
    const char* Message;
};

}  // namespace

TEST(OutsideARun, EveryWayInSaysWhatWasUsedAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OutsideCase cases[] = {
        {"the machine", [] { (void)TheMachine(); }, "zubzab: the machine was used outside a run of the program"},
        {"the graphics", [] { (void)Graphics(); }, "zubzab: the graphics library was used outside a run"},
        {"a pixel", [] { (void)GetPixel(1, 1); }, "was used outside a run of the program"},
        {"the host", [] { (void)TheHost(); }, "zubzab: the host was used outside a run of the program"},
        {"the run's settings", [] { (void)FirstLevel(); }, "zubzab: the game was used outside a run of the program"},
        {"a game procedure", [] { MovePaddle(); }, "was used outside a run of the program"},
        {"the title screen", [] { DrawTitleScreen(); }, "was used outside a run of the program"},
    };
    for (const OutsideCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_DEATH(c.Use(), c.Message);
    }
}
