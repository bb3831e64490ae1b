// SPDX-License-Identifier: MIT
// Writes page_bridge.js: what the page's script must know of the C++ (the
// bits that pass between web_host.cpp and web_host.js, the cursor's
// blink, the screen's size, the largest key file), taken from the headers that define them, as
// an emscripten library object, ZubZabBridge. Runs at build time.
//
//   zubzab-page-bridge OUTPUT.js

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

#include "hosts/common/cursor_blink.h"
#include "hosts/common/key_script.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"
#include "machine/machine.h"

namespace {

struct Constant {
    const char* Name;
    long long Value;
};

std::string BridgeScript(std::initializer_list<Constant> constants) {
    std::string text =
        "// Written at build time by zubzab-page-bridge (hosts/web/page_bridge_js.cpp)\n"
        "// from the C++ headers; do not edit.\n"
        "mergeInto(LibraryManager.library, {\n"
        "  $ZubZabBridge: {\n";
    for (const Constant& constant : constants) {
        text += "    " + std::string(constant.Name) + ": " + std::to_string(constant.Value) + ",\n";
    }
    text += "  },\n});\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zubzab-page-bridge OUTPUT.js\n", stderr);
        return 2;
    }
    const std::string text = BridgeScript({
        {"WakeOnKey", PageWakeOnKey},
        {"WakeOnRestart", PageWakeOnRestart},
        {"KeyKeepFromPage", PageKeyKeepFromPage},
        {"KeyToggleFullScreen", PageKeyToggleFullScreen},
        {"KeyTaken", PageKeyTaken},
        {"ModifierCtrl", PageModifierCtrl},
        {"ModifierAlt", PageModifierAlt},
        {"ModifierAltGraph", PageModifierAltGraph},
        {"ModifierMeta", PageModifierMeta},
        {"ModifierRepeat", PageModifierRepeat},
        {"BlinkHalfPeriodMs", CursorBlinkHalfPeriod.count()},
        {"ScreenHeight", ScreenHeight},
        {"MaxKeyFileBytes", static_cast<long long>(MaxKeyFileBytes)},
        {"MaxRecordedKeys", static_cast<long long>(MaxScriptKeys)},
        {"MaxLevelPackBytes", static_cast<long long>(level_pack::MaxFileBytes)},
    });
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "zubzab-page-bridge: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
