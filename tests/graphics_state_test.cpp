// SPDX-License-Identifier: MIT
#include <functional>
#include <vector>

#include "services/builtin_assets.h"
#include "support/graphics_fixture.h"

namespace {

using StateTest = GraphicsTest;

// Line style, fill, font, direction, size, the screen and the pending error are all moved off
// their defaults first, so a setting that the second InitGraph failed to reset shows up below.
TEST_F(StateTest, InitGraphAgainClearsTheScreenAndRestoresEveryDefault) {
    const FillPatternType checkerboard{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    SetColor(1);
    SetLineStyle(DashedLn, 0, ThickWidth);
    SetFillPattern(checkerboard, 2);
    Graphics().Drawing.Font = SmallFont;
    Graphics().Drawing.Direction = VertDir;
    Graphics().Drawing.CharSize = 4;
    Bar(0, 0, 319, 199);
    Line(0, 0, 319, 199);
    SetColor(9);  // leaves an error behind

    InitGraph(CGA, CGAC1, "");
    // The error from SetColor(9) was not read out, so grOk here means that InitGraph replaced it.
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_TRUE(ScreenIs([](int, int) { return 0; }));
    // Comparing with a default-constructed state also covers what has no check of its own below,
    // such as Direction.
    EXPECT_EQ(Graphics().Drawing, DrawingState{});
    EXPECT_TRUE(Graphics().Active);
    EXPECT_EQ(TheMachine().Mode, VideoMode::Graphics);
    EXPECT_EQ(TheMachine().Palette, Graphics().Driver->Modes[CGAC1].Palette);
    EXPECT_EQ(GetColor(), 3);
    EXPECT_EQ(Graphics().Drawing.Font, DefaultFont);
    EXPECT_EQ(Graphics().Drawing.CharSize, 1);

    // And drawing shows it: thin solid lines and solid bars in colour 3.
    Line(10, 10, 40, 10);
    Bar(10, 20, 17, 21);
    // The line includes both ends, 10 to 40, which makes 31 pixels. Anything else outside the bar
    // must be 0, so a leftover thick or dashed style fails here too.
    EXPECT_TRUE(ScreenIs([](int x, int y) {
        return ((y == 10 && x >= 10 && x <= 40) || (Area{10, 20, 17, 21}.Holds(x, y))) ? 3 : 0;
    }));
}

// One way to make InitGraph fail: whether the CGA driver is registered beforehand, and the driver
// and mode numbers then asked for.
struct InitCase {
    const char* Name;
    bool Registered;
    int Driver, Mode;
};

TEST_F(StateTest, InitGraphFailsWithoutItsDriverOrModeAndChangesNothing) {
    const std::vector<InitCase> cases = {
        {"not registered", false, CGA, CGAC1},
        {"other driver", true, 7, CGAC1},
        {"mode below", true, CGA, -1},
        {"mode above", true, CGA, 99},
    };
    for (const InitCase& init : cases) {
        SCOPED_TRACE(init.Name);
        StartFreshRun();
        if (init.Registered) {
            // ASSERT rather than EXPECT: without the driver, the later cases would fail for the
            // first case's reason and prove nothing about their numbers.
            ASSERT_GE(RegisterGraphDriver(BuiltInCgaDriver()), 0);
        }
        // A successful InitGraph leaves pixels at 0 and the colour at 3, so a 2 on the screen and
        // colour 1 reveal even a partial reset.
        TheMachine().Pixel(3, 4) = 2;
        Graphics().Drawing.Color = 1;
        InitGraph(init.Driver, init.Mode, "");
        EXPECT_LT(GraphResult(), 0);
        EXPECT_EQ(GraphResult(), grOk) << "reading the result resets it";
        EXPECT_FALSE(Graphics().Active);
        EXPECT_EQ(TheMachine().Mode, VideoMode::Text);
        EXPECT_EQ(TheMachine().Pixel(3, 4), 2);
        EXPECT_EQ(Graphics().Drawing.Color, 1);
    }
}

TEST_F(StateTest, SetColorOutOfRangeIsRefused) {
    SetColor(2);
    // These lie just outside the range 0..3. Colour 2 is set beforehand because it is not the
    // default 3, so falling back to the default would be noticed.
    for (const int color : {-1, 4}) {
        SetColor(color);
        EXPECT_EQ(GraphResult(), grError);
        EXPECT_EQ(GetColor(), 2);
    }
    EXPECT_EQ(GetMaxX(), 319);
    EXPECT_EQ(GetMaxY(), 199);
}

// The host presents once per drawing call, however many pixels it sets.
TEST_F(StateTest, EveryDrawingCallTellsTheMachineOnce) {
    Image sprite;
    // The sprite is taken before any counting starts, and the PutImage entry captures it by
    // reference, so it has to outlive the list.
    GetImage(0, 0, 22, 6, sprite);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"ClearViewPort", [] { ClearViewPort(); }},
        {"Line", [] { Line(0, 0, 100, 50); }},
        {"Rectangle", [] { Rectangle(0, 0, 100, 50); }},
        {"Bar", [] { Bar(0, 0, 100, 50); }},
        {"Circle", [] { Circle(100, 100, 40); }},
        {"FloodFill", [] { FloodFill(300, 190, 2); }},
        {"PutImage", [&] { PutImage(50, 50, sprite, CopyPut); }},
        {"PutPixel", [] { PutPixel(5, 5, 1); }},
    };
    // Thick lines make the outline calls set many more pixels, which must not raise the count.
    SetLineStyle(SolidLn, 0, ThickWidth);
    for (const auto& [name, call] : calls) {
        // Read afresh for each call, so that one call's wrong count does not spoil the checks of
        // those after it.
        const std::uint64_t before = TheMachine().VideoGeneration;
        call();
        EXPECT_EQ(TheMachine().VideoGeneration, before + 1) << name;
    }
}

}  // namespace
