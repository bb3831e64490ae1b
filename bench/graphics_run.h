// SPDX-License-Identifier: MIT
#pragma once
// A fresh run of the program for one benchmark, in graphics mode with the
// built-in driver and fonts registered: the graphics services act on its
// machine for as long as it lives.

#include "hosts/headless/headless_run.h"
#include "services/builtin_assets.h"
#include "services/graphics.h"

class GraphicsRun {
public:
    GraphicsRun() {
        RegisterGraphDriver(BuiltInCgaDriver());
        RegisterGraphFont(BuiltInSansFont());
        RegisterGraphFont(BuiltInLittFont());
        InitGraph(CGA, CGAC1, "");
    }
    Machine& Hardware() { return run_.Hardware(); }

private:
    HeadlessRun run_;
};
