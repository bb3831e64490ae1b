// SPDX-License-Identifier: MIT
#pragma once
// Numbers that both sides of the page's host use: the game's side
// (web_host.cpp) and the page's script (web_host.js). The script gets them
// at build time from the C++ (page_bridge_js.cpp writes page_bridge.js),
// never by hand.

// What ends a page wait before its time (zubzab_page_wait's wake_on).
enum PageWake : int {
    PageWakeOnKey = 1,
    PageWakeOnRestart = 2,
};

// The modifiers of a key from the page, as zubzab_web_key takes them.
enum PageKeyModifier : int {
    PageModifierCtrl = 1,
    PageModifierAlt = 2,
    PageModifierAltGraph = 4,
    PageModifierMeta = 8,
    PageModifierRepeat = 16,
};
