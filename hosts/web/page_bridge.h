// SPDX-License-Identifier: MIT
#pragma once
// Numbers that both sides of the page's host use: the game's side
// (web_host.cpp) and the page's script (web_host.js). The script gets them
// at build time from the C++ (page_bridge_js.cpp writes page_bridge.js),
// never by hand. The page's own scripts (the controllers, the picture's
// fit) get theirs the same way, in page_constants.js.

#include "hosts/common/controller_keys.h"

// What ends a page wait before its time (zubzab_page_wait's wake_on).
enum PageWake : int {
    PageWakeOnKey = 1,
    PageWakeOnRestart = 2,
    PageWakeOnResume = 4,  // the player's pause has ended
};

// The modifiers of a key from the page, as zubzab_web_key takes them.
enum PageKeyModifier : int {
    PageModifierCtrl = 1,
    PageModifierAlt = 2,
    PageModifierAltGraph = 4,
    PageModifierMeta = 8,
    PageModifierRepeat = 16,
};

// A button's index in the browser's standard gamepad layout.
constexpr int StandardGamepadButton(ControllerButton button) {
    switch (button) {
        case ControllerButton::A: return 0;
        case ControllerButton::B: return 1;
        case ControllerButton::X: return 2;
        case ControllerButton::Y: return 3;
        case ControllerButton::Back: return 8;
        case ControllerButton::Start: return 9;
        case ControllerButton::DpadLeft: return 14;
        case ControllerButton::DpadRight: return 15;
    }
    return -1;
}
