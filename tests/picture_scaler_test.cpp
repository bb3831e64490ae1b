// SPDX-License-Identifier: MIT
// The window's own scaler: its taps, and that drawing only the part of the
// window that a change touches gives the same picture as drawing it all.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hosts/common/picture_scaler.h"

namespace {

struct Picture {
    int Width, Height;
    std::vector<std::uint32_t> Pixels;
    PicturePixels View() const { return {Pixels.data(), Width, Height, Width}; }
};

Picture RandomPicture(int width, int height, std::mt19937& random) {
    // Few colours, as on the machine's screens, so that edges are everywhere.
    static constexpr std::uint32_t Colours[] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF, 0xAA5500};
    Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
    for (auto& pixel : picture.Pixels) pixel = Colours[random() % 5];
    return picture;
}

struct Output {
    int Width, Height;
    std::vector<std::uint32_t> Pixels;
    explicit Output(int width, int height)
        : Width(width), Height(height), Pixels(static_cast<std::size_t>(width * height), 0x123456u) {}
    OutputPixels View(ChannelShifts shifts = {}) { return {Pixels.data(), Width, Height, Width, shifts}; }
};

TEST(PictureScaler, WholeNumberSizesCopyAndTheRestBlendsAtTheEdgesOnly) {
    // 960 columns for 320 is exactly three each: nothing blended.
    const auto columns = MakeTaps(960, 320, 3);
    ASSERT_EQ(columns.size(), 960u);
    for (int x = 0; x < 960; ++x) {
        ASSERT_EQ(columns[static_cast<std::size_t>(x)], (PictureScaler::Tap{static_cast<std::uint16_t>(x / 3),
                                                                             static_cast<std::uint16_t>(x / 3), 0}))
            << "column " << x;
    }
    // 720 rows for 200: three each first, then 600 to 720. Rows 0..2 are row
    // 0; row 3 takes 107/256 of row 1, the blend that the renderer made of
    // the title's top border (107,36,107 from 255,85,255 over black).
    const auto rows = MakeTaps(720, 200, 3);
    EXPECT_EQ(rows[0], (PictureScaler::Tap{0, 0, 0}));
    EXPECT_EQ(rows[2], (PictureScaler::Tap{0, 0, 0}));
    EXPECT_EQ(rows[3], (PictureScaler::Tap{0, 1, 107}));
    EXPECT_EQ(rows[719], (PictureScaler::Tap{199, 199, 0}));
    // Blends only ever mix neighbours; enlarging by less than two, an edge
    // between two rows is blended in two output rows at most, and most
    // output rows are a source row as it is.
    std::vector<int> perEdge(200, 0);
    int plain = 0;
    for (const auto& tap : rows) {
        if (tap.Weight == 0) {
            ++plain;
            continue;
        }
        ASSERT_EQ(tap.Second, tap.First + 1);
        ++perEdge[tap.First];
    }
    for (int edge = 0; edge < 200; ++edge) ASSERT_LE(perEdge[static_cast<std::size_t>(edge)], 2) << "edge below row " << edge;
    EXPECT_GT(plain, 720 / 2);
}

TEST(PictureScaler, BlendsRoundToTheNearest) {
    // A white row over a black one, in a window where one output row lies
    // between them: the blend's channels are rounded, not cut.
    Picture picture{1, 2, {0x000000u, 0xFF55FFu}};
    PictureScaler scaler;
    scaler.Prepare(4, 3, 1, 2);  // a 4x3 window shows 1x2 as 4x3, prescale 4x1
    Output out(4, 3);
    scaler.DrawWhole(picture.View(), out.View());
    const auto& taps = scaler.RowTaps();
    ASSERT_EQ(taps.size(), 3u);
    const PictureScaler::Tap middle = taps[1];
    ASSERT_EQ(middle.First, 0);
    ASSERT_EQ(middle.Second, 1);
    const auto expect = [&](unsigned channel) { return (channel * middle.Weight + 128) >> 8; };
    EXPECT_EQ(out.Pixels[4], (expect(0xFF) << 16) | (expect(0x55) << 8) | expect(0xFF));
}

TEST(PictureScaler, DrawingWhatAChangeTouchesEqualsDrawingEverything) {
    std::mt19937 random(7);
    struct Size {
        int OutputWidth, OutputHeight, SourceWidth, SourceHeight;
    };
    const Size sizes[] = {
        {960, 720, 320, 200}, {960, 720, 640, 200}, {1920, 1080, 320, 200}, {1000, 700, 640, 200},
        {1000, 700, 320, 200}, {333, 251, 320, 200}, {250, 190, 320, 200},
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.SourceWidth << "x" << size.SourceHeight << " in " << size.OutputWidth << "x"
                                        << size.OutputHeight);
        Picture picture = RandomPicture(size.SourceWidth, size.SourceHeight, random);
        PictureScaler scaler;
        ASSERT_TRUE(scaler.Prepare(size.OutputWidth, size.OutputHeight, size.SourceWidth, size.SourceHeight));
        EXPECT_FALSE(scaler.Prepare(size.OutputWidth, size.OutputHeight, size.SourceWidth, size.SourceHeight));
        Output shown(size.OutputWidth, size.OutputHeight);
        scaler.DrawWhole(picture.View(), shown.View());
        for (int change = 0; change < 40; ++change) {
            // A band of rows, or a cell, changes in the source...
            PictureRect rect;
            if (change % 2 == 0) {
                const int first = static_cast<int>(random() % static_cast<unsigned>(size.SourceHeight));
                rect = {0, first, size.SourceWidth, 1 + static_cast<int>(random() % 8)};
                rect.Height = std::min(rect.Height, size.SourceHeight - first);
            } else {
                rect = {static_cast<int>(random() % static_cast<unsigned>(size.SourceWidth / 8)) * 8,
                        static_cast<int>(random() % static_cast<unsigned>(size.SourceHeight / 8)) * 8, 8, 8};
            }
            const Picture changed = RandomPicture(size.SourceWidth, size.SourceHeight, random);
            for (int y = rect.Y; y < rect.Y + rect.Height; ++y) {
                for (int x = rect.X; x < rect.X + rect.Width; ++x) {
                    picture.Pixels[static_cast<std::size_t>(y * size.SourceWidth + x)] =
                        changed.Pixels[static_cast<std::size_t>(y * size.SourceWidth + x)];
                }
            }
            // ...and only the output it touches is drawn again.
            const PictureRect area = scaler.OutputOf(rect);
            scaler.Draw(picture.View(), shown.View(), area);
            Output whole(size.OutputWidth, size.OutputHeight);
            scaler.DrawWhole(picture.View(), whole.View());
            ASSERT_EQ(shown.Pixels, whole.Pixels) << "after change " << change << " of " << rect.Width << "x" << rect.Height
                                                  << " at " << rect.X << "," << rect.Y;
        }
    }
}

TEST(PictureScaler, BarsAreBlackAndNothingIsDrawnOutsideTheWindow) {
    std::mt19937 random(3);
    const Picture picture = RandomPicture(320, 200, random);
    PictureScaler scaler;
    scaler.Prepare(1920, 1080, 320, 200);
    const PictureRect target = scaler.Layout().Target;
    ASSERT_EQ(target, (PictureRect{240, 0, 1440, 1080}));
    // A pitch wider than the window: the pixels beyond its width stay.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(2000 * 1080), 0xABCDEFu);
    scaler.DrawWhole(picture.View(), {pixels.data(), 1920, 1080, 2000, {}});
    for (int y = 0; y < 1080; y += 7) {
        for (int x = 0; x < 2000; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * 2000 + x)];
            if (x >= 1920) {
                ASSERT_EQ(pixel, 0xABCDEFu) << x << "," << y;
            } else if (x < target.X || x >= target.X + target.Width) {
                ASSERT_EQ(pixel, 0u) << x << "," << y;
            }
        }
    }
}

TEST(PictureScaler, OtherChannelOrdersGetTheSameColours) {
    std::mt19937 random(5);
    const Picture picture = RandomPicture(320, 200, random);
    PictureScaler scaler;
    scaler.Prepare(1000, 700, 320, 200);
    Output native(1000, 700), swapped(1000, 700);
    scaler.DrawWhole(picture.View(), native.View());
    scaler.DrawWhole(picture.View(), swapped.View(ChannelShifts{0, 8, 16}));
    for (std::size_t i = 0; i < native.Pixels.size(); ++i) {
        const std::uint32_t n = native.Pixels[i], s = swapped.Pixels[i];
        ASSERT_EQ(((s & 0xFFu) << 16) | (s & 0xFF00u) | ((s >> 16) & 0xFFu), n) << "pixel " << i;
    }
}

}  // namespace
