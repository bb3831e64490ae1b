// SPDX-License-Identifier: MIT
#pragma once
// A fresh run in graphics mode for the graphics tests, and a way to compare
// the whole screen with what it should show.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>

#include "hosts/headless/headless_run.h"
#include "machine/machine.h"
#include "services/builtin_assets.h"
#include "services/graphics.h"
#include "services/graphics_library.h"
#include "services/service_scope.h"

using Screen = std::array<std::uint8_t, ScreenWidth * ScreenHeight>;

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(RegisterGraphDriver(BuiltInCgaDriver()), 0);
        InitGraph(CGA, CGAC1, "");
        ASSERT_EQ(GraphResult(), grOk);
    }

    static Screen Snapshot() { return TheMachine().Pixels; }

    static void FillScreen(int color) { TheMachine().Pixels.fill(static_cast<std::uint8_t>(color)); }

    // Compares every pixel with `expected`(x, y); names the first few that differ.
    static ::testing::AssertionResult ScreenIs(const std::function<int(int, int)>& expected) {
        std::ostringstream wrong;
        int count = 0;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                const int want = expected(x, y);
                const int got = TheMachine().Pixel(x, y);
                if (want == got) continue;
                if (++count <= 8) wrong << " (" << x << "," << y << ") is " << got << " not " << want << ";";
            }
        if (count == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << count << " pixels differ:" << wrong.str();
    }

    static ::testing::AssertionResult ScreenIs(const Screen& expected) {
        return ScreenIs([&](int x, int y) { return expected[static_cast<std::size_t>(y * ScreenWidth + x)]; });
    }

    // A new run in place of this one, with nothing registered.
    void StartFreshRun() {
        run_.reset();
        run_.emplace();
    }

private:
    std::optional<HeadlessRun> run_{std::in_place};
};

// An inclusive rectangle of pixels.
struct Area {
    int Left, Top, Right, Bottom;
    bool Holds(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
};
