// SPDX-License-Identifier: MIT
// Writes what the page's scripts must know of the C++, taken from the
// headers that define it. Runs at build time.
//
//   zubzab-page-bridge BRIDGE.js PAGE.js
//
// BRIDGE.js, for web_host.js: the bits that pass between web_host.cpp and
// web_host.js, the cursor's blink, the screen's size, the largest key file,
// as an emscripten library object, ZubZabBridge. PAGE.js, for the page's
// own scripts: the game controllers' table and thresholds and the
// graphics screen's size, as a plain object, ZubZabConstants.

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

#include "hosts/common/controller_keys.h"
#include "hosts/common/cursor_blink.h"
#include "hosts/common/key_names.h"
#include "hosts/common/key_script.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"
#include "machine/machine.h"

namespace {

struct Constant {
    const char* Name;
    long long Value;
};

constexpr const char* Heading =
    "// Written at build time by zubzab-page-bridge (hosts/web/page_bridge_js.cpp)\n"
    "// from the C++ headers; do not edit.\n";

std::string Fields(std::initializer_list<Constant> constants, const std::string& indent) {
    std::string text;
    for (const Constant& constant : constants) {
        text += indent + constant.Name + ": " + std::to_string(constant.Value) + ",\n";
    }
    return text;
}

// The controllers' buttons by their index in the standard layout, each
// with the name of its key as the page's pressKey takes it.
std::string GamepadButtons() {
    std::string text = "{";
    for (const ControllerButton button : AllControllerButtons) {
        if (text.size() > 1) text += ", ";
        text += std::to_string(StandardGamepadButton(button)) + ": '" + KeyName(ControllerKey(button)).value() + "'";
    }
    return text + "}";
}

bool Write(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "zubzab-page-bridge: cannot write %s\n", path);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zubzab-page-bridge BRIDGE.js PAGE.js\n", stderr);
        return 2;
    }
    const std::string bridge = std::string(Heading) + "mergeInto(LibraryManager.library, {\n  $ZubZabBridge: {\n" + Fields({
        {"WakeOnKey", PageWakeOnKey},
        {"WakeOnRestart", PageWakeOnRestart},
        {"WakeOnResume", PageWakeOnResume},
        {"KeyKeepFromPage", PageKeyKeepFromPage},
        {"KeyToggleFullScreen", PageKeyToggleFullScreen},
        {"KeyAccepted", PageKeyAccepted},
        {"ModifierCtrl", PageModifierCtrl},
        {"ModifierAlt", PageModifierAlt},
        {"ModifierAltGraph", PageModifierAltGraph},
        {"ModifierMeta", PageModifierMeta},
        {"ModifierRepeat", PageModifierRepeat},
        {"BlinkHalfPeriodMs", CursorBlinkHalfPeriod.count()},
        {"ScreenWidth", ScreenWidth},
        {"ScreenHeight", ScreenHeight},
        {"MaxKeyFileBytes", static_cast<long long>(MaxKeyFileBytes)},
        {"MaxRecordedKeys", static_cast<long long>(MaxScriptKeys)},
        {"MaxLevelPackBytes", static_cast<long long>(level_pack::MaxFileBytes)},
    }, "    ") + "  },\n});\n";
    const std::string page = std::string(Heading) + "'use strict';\n\nvar ZubZabConstants = {\n" +
                             "  GamepadButtons: " + GamepadButtons() + ",\n" + Fields({
                                 {"StickRange", StickRange},
                                 {"StickDeadZone", StickDeadZone},
                                 {"StickPushed", StickPushed},
                                 {"GraphicsWidth", ScreenWidth},
                                 {"GraphicsHeight", ScreenHeight},
                                 {"MaxLevelPackBytes", static_cast<long long>(level_pack::MaxFileBytes)},
                             }, "  ") + "};\n";
    return Write(argv[1], bridge) && Write(argv[2], page) ? 0 : 1;
}
