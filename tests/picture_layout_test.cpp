// SPDX-License-Identifier: MIT
// Where the picture goes in windows of any shape.

#include <gtest/gtest.h>

#include "hosts/common/picture_layout.h"

namespace {

struct Case {
    int OutputWidth, OutputHeight, SourceWidth, SourceHeight;
    PictureLayout Expected;
};

TEST(PictureLayout, KeepsFourToThreeAndScalesByWholeNumbersFirst) {
    const Case cases[] = {
        // The default window: exactly 4:3, graphics three wide and 3.6 tall.
        {960, 720, 320, 200, {{0, 0, 960, 720}, 3, 3}},
        // Text mode in the same window: 640 columns once, rows three times.
        {960, 720, 640, 200, {{0, 0, 960, 720}, 1, 3}},
        // Wide full screen: pillar-boxed.
        {1920, 1080, 320, 200, {{240, 0, 1440, 1080}, 4, 5}},
        {1920, 1080, 640, 200, {{240, 0, 1440, 1080}, 2, 5}},
        // Tall window: letter-boxed.
        {800, 1000, 320, 200, {{0, 200, 800, 600}, 2, 3}},
        // A size that does not divide evenly rounds to whole pixels.
        {1001, 1000, 320, 200, {{0, 124, 1001, 751}, 3, 3}},
        // Half a pixel rounds up: 1002 wide is 751.5 tall, 752.
        {1002, 1000, 320, 200, {{0, 124, 1002, 752}, 3, 3}},
        // So does it across: 601 tall is 801.33 wide, 801; 602 is 802.67, 803.
        {1000, 601, 320, 200, {{99, 0, 801, 601}, 2, 3}},
        {1000, 602, 320, 200, {{98, 0, 803, 602}, 2, 3}},
        // Smaller than the picture: no enlargement by whole numbers.
        {200, 150, 320, 200, {{0, 0, 200, 150}, 1, 1}},
        // Minimised.
        {0, 0, 320, 200, {{0, 0, 0, 0}, 1, 1}},
    };
    for (const Case& c : cases) {
        const PictureLayout got = LayOutPicture(c.OutputWidth, c.OutputHeight, c.SourceWidth, c.SourceHeight);
        SCOPED_TRACE(testing::Message() << c.OutputWidth << "x" << c.OutputHeight << " showing " << c.SourceWidth
                                        << "x" << c.SourceHeight);
        EXPECT_EQ(got.Target, c.Expected.Target) << "target " << got.Target.X << "," << got.Target.Y << " "
                                                 << got.Target.Width << "x" << got.Target.Height;
        EXPECT_EQ(got.PrescaleX, c.Expected.PrescaleX);
        EXPECT_EQ(got.PrescaleY, c.Expected.PrescaleY);
    }
}

TEST(PictureLayout, AnyWindowGetsTheLargestCentredFourToThree) {
    for (int width = 240; width <= 2600; width += 37) {
        for (int height = 180; height <= 1700; height += 29) {
            const PictureRect r = LayOutPicture(width, height, 320, 200).Target;
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            ASSERT_LE(r.X + r.Width, width);
            ASSERT_LE(r.Y + r.Height, height);
            // One side fills the window; the other is 4:3 of it to a pixel.
            ASSERT_TRUE(r.Width == width || r.Height == height);
            ASSERT_LE(std::abs(r.Width * 3 - r.Height * 4), 4);
            // Centred: the bars on either side differ by a pixel at most.
            ASSERT_LE(std::abs((width - r.Width - r.X) - r.X), 1);
            ASSERT_LE(std::abs((height - r.Height - r.Y) - r.Y), 1);
        }
    }
}

}  // namespace
