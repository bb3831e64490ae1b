// SPDX-License-Identifier: MIT
#pragma once
// Graphics mode with the built-in fonts registered, and what a text left
// on the screen: the box around the pixels that differ from the background.

#include <algorithm>
#include <climits>
#include <string_view>

#include "game/centre_x.h"
#include "services/builtin_assets.h"
#include "support/graphics_fixture.h"

class TextTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_EQ(RegisterGraphFont(BuiltInSansFont()), SansSerifFont);
        ASSERT_EQ(RegisterGraphFont(BuiltInLittFont()), SmallFont);
    }
};

// The smallest rectangle holding every pixel that is not `background`;
// Empty() when there is none.
struct InkBox {
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
    bool Empty() const { return Left > Right; }
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

inline InkBox InkOnScreen(int background = 0) {
    InkBox box;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            if (TheMachine().Pixel(x, y) == background) continue;
            box.Left = std::min(box.Left, x);
            box.Right = std::max(box.Right, x);
            box.Top = std::min(box.Top, y);
            box.Bottom = std::max(box.Bottom, y);
        }
    return box;
}

// The ink of one text drawn alone on a cleared screen.
inline InkBox InkOf(int font, int size, int x, int y, std::string_view text) {
    ClearViewPort();
    SetTextStyle(font, HorizDir, size);
    SetColor(1);
    OutTextXY(x, y, text);
    return InkOnScreen();
}
