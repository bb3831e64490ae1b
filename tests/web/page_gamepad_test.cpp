// SPDX-License-Identifier: MIT
// The page's game controllers: the buttons of the browser's standard
// layout and the keys they give, as zubzab-page-bridge writes them for
// gamepads.js, are the window's table.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hosts/common/controller_keys.h"
#include "hosts/common/key_names.h"
#include "hosts/web/page_bridge.h"

namespace {

TEST(PageGamepad, StandardButtonsGiveTheWindowsKeys) {
    std::map<int, std::string> page;
    for (const ControllerButton button : AllControllerButtons) {
        const auto name = KeyName(ControllerKey(button));
        ASSERT_TRUE(name.has_value()) << "button " << int(button) << " gives a key with no name";
        EXPECT_TRUE(page.emplace(StandardGamepadButton(button), *name).second)
            << "two buttons at index " << StandardGamepadButton(button);
    }
    // A and Start, B and Back, X, Y, the d-pad's left and right.
    const std::map<int, std::string> expected = {
        {0, "enter"}, {1, "esc"}, {2, "y"}, {3, "n"}, {8, "esc"}, {9, "enter"}, {14, "left"}, {15, "right"},
    };
    EXPECT_EQ(page, expected);
}

}  // namespace
