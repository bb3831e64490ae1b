// SPDX-License-Identifier: MIT
// The boxes the page's canvas is given of each new picture: exactly the
// pixels that changed, top to bottom, with nearby rows in one box.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/web/picture_boxes.h"

namespace {

constexpr int Width = 20;
constexpr int Height = 40;

// A picture of one colour, with some pixels of another.
struct Pixels {
    std::vector<std::uint32_t> Rows = std::vector<std::uint32_t>(Width * Height, 0x102030);
    void Set(int x, int y, std::uint32_t colour = 0xFFEEDD) { Rows[y * Width + x] = colour; }
};

// Every row given to the boxes, as the web host gives the rows it drew.
std::vector<PictureBox> Convert(PictureBoxes& boxes, const Pixels& pixels) {
    for (int y = 0; y < Height; ++y) boxes.ConvertRow(y, &pixels.Rows[static_cast<std::size_t>(y) * Width]);
    const auto taken = boxes.TakeBoxes();
    return {taken.begin(), taken.end()};
}

PictureBoxes Started(const Pixels& pixels) {
    PictureBoxes boxes;
    boxes.Reset(Width, Height);
    Convert(boxes, pixels);
    return boxes;
}

TEST(PictureBoxes, ANewPictureIsOneWholeBoxInTheCanvasOwnBytes) {
    Pixels pixels;
    pixels.Set(3, 5, 0xA1B2C3);
    PictureBoxes boxes;
    boxes.Reset(Width, Height);
    EXPECT_EQ(Convert(boxes, pixels), (std::vector<PictureBox>{{0, 0, Width, Height}}));
    const std::uint8_t* rgba = boxes.Rgba() + (5 * Width + 3) * 4;
    EXPECT_EQ(std::vector<int>(rgba, rgba + 4), (std::vector<int>{0xA1, 0xB2, 0xC3, 0xFF}));
    EXPECT_EQ(std::vector<int>(boxes.Rgba(), boxes.Rgba() + 4), (std::vector<int>{0x10, 0x20, 0x30, 0xFF}));
    // The same picture again changes nothing.
    EXPECT_TRUE(Convert(boxes, pixels).empty());
}

TEST(PictureBoxes, OnlyTheChangedPixelsAreBoxedAndNearbyRowsShareABox) {
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Changed;  // x, y
        std::vector<PictureBox> Expected;
    } cases[] = {
        {"one pixel", {{7, 9}}, {{7, 9, 1, 1}}},
        {"a row's first and last", {{0, 4}, {Width - 1, 4}}, {{0, 4, Width, 1}}},
        {"two rows with RowsApart rows between: one box",
         {{2, 10}, {9, 10 + PictureBoxes::RowsApart + 1}},
         {{2, 10, 8, PictureBoxes::RowsApart + 2}}},
        {"two rows with one more between: two boxes",
         {{2, 10}, {9, 10 + PictureBoxes::RowsApart + 2}},
         {{2, 10, 1, 1}, {9, 10 + PictureBoxes::RowsApart + 2, 1, 1}}},
        {"the first and the last row", {{5, 0}, {6, Height - 1}}, {{5, 0, 1, 1}, {6, Height - 1, 1, 1}}},
    };
    for (const auto& c : cases) {
        const Pixels before;
        PictureBoxes boxes = Started(before);
        Pixels after;
        for (const auto& [x, y] : c.Changed) after.Set(x, y);
        EXPECT_EQ(Convert(boxes, after), c.Expected) << c.Name;
        // And back: the same boxes, since the same pixels change.
        EXPECT_EQ(Convert(boxes, before), c.Expected) << c.Name << ", back";
    }
}

TEST(PictureBoxes, ChangesAddUpUntilTakenAndARowGivenTwiceKeepsBoth) {
    const Pixels plain;
    PictureBoxes boxes = Started(plain);
    Pixels first;
    first.Set(2, 3);
    boxes.ConvertRow(3, &first.Rows[3 * Width]);
    Pixels second = first;
    second.Set(15, 3);
    // The row changes again (the cursor's cell after its row) before the
    // page takes the boxes: both changes are in them.
    boxes.ConvertRow(3, &second.Rows[3 * Width]);
    const auto taken = boxes.TakeBoxes();
    EXPECT_EQ(std::vector<PictureBox>(taken.begin(), taken.end()), (std::vector<PictureBox>{{2, 3, 14, 1}}));
    EXPECT_TRUE(boxes.TakeBoxes().empty());
}

}  // namespace
