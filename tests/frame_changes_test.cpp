// SPDX-License-Identifier: MIT
// A kept frame brought up to date row by row: the rows that changed are the
// ones marked, and a copy that follows only the marked rows stays equal to
// the screen.

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "machine/frame.h"
#include "machine/machine.h"

namespace {

// Asks for each row below the limit in turn, so the result is ascending, free of duplicates and
// comparable with a plain list. Marks at or past the limit drop out unseen, which is why callers
// pass ScreenHeight for graphics and TextRows for text.
std::vector<int> Marked(const ChangedRows& changed, int rows) {
    std::vector<int> marked;
    for (int row = 0; row < rows; ++row) {
        if (changed.Has(row)) marked.push_back(row);
    }
    return marked;
}

Machine GraphicsMachine() {
    Machine machine;
    machine.Mode = VideoMode::Graphics;
    machine.Palette = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF}, Rgb{0xFF, 0xFF, 0xFF}};
    return machine;
}

TEST(FrameChanges, OnlyTheRowsThatDifferAreMarkedAndCopied) {
    Machine machine = GraphicsMachine();
    Frame frame;
    ChangedRows changed;
    // A default frame holds a text screen, so this first capture is a change of mode although no
    // pixel has been drawn.
    CaptureChanges(machine, frame, changed);
    ASSERT_TRUE(frame.IsGraphics());
    EXPECT_EQ(Marked(changed, ScreenHeight).size(), static_cast<std::size_t>(ScreenHeight)) << "a change of mode is every row";

    // CaptureChanges only adds marks. Without this call the marks of the first capture would still
    // stand and Any would be true.
    changed.Clear();
    CaptureChanges(machine, frame, changed);
    EXPECT_FALSE(changed.Any()) << "nothing changed";

    // The three pixels include the first column, the last column and the last row, so a comparison
    // that stops short of an edge fails here.
    machine.Pixel(0, 3) = 1;
    machine.Pixel(319, 150) = 2;
    machine.Pixel(5, 199) = 3;
    CaptureChanges(machine, frame, changed);
    EXPECT_EQ(Marked(changed, ScreenHeight), (std::vector<int>{3, 150, 199}));
    EXPECT_EQ(frame.Graphics(), FrameOf(machine).Graphics());

    // Marks add up until they are cleared.
    machine.Pixel(7, 10) = 1;
    // Rows 3, 150 and 199 already match the frame by now. They are listed only because their marks
    // were not cleared; this capture itself adds row 10.
    CaptureChanges(machine, frame, changed);
    EXPECT_EQ(Marked(changed, ScreenHeight), (std::vector<int>{3, 10, 150, 199}));

    changed.Clear();
    // Pixels hold palette indices, so no pixel value changes here. Only rows 3 and 10 were given
    // index 1, yet all rows count as changed, since the palette belongs to the whole frame.
    machine.Palette[1] = Rgb{0xAA, 0, 0};
    CaptureChanges(machine, frame, changed);
    EXPECT_EQ(Marked(changed, ScreenHeight).size(), static_cast<std::size_t>(ScreenHeight)) << "a new palette is every row";
    EXPECT_EQ(frame.Graphics().Palette, machine.Palette);
}

TEST(FrameChanges, TextRowsAndTheCursorsOldAndNewRows) {
    Machine machine;
    Frame frame;
    ChangedRows changed;
    CaptureChanges(machine, frame, changed);
    EXPECT_FALSE(changed.Any()) << "a fresh frame is the fresh machine's text screen";

    machine.Cell(79, 7) = TextCell{'Z', 0x0F};
    CaptureChanges(machine, frame, changed);
    EXPECT_EQ(Marked(changed, TextRows), (std::vector<int>{7}));

    changed.Clear();
    // No cell changes in this step, so both marks come from the cursor alone: the old row has to
    // lose it and the new row has to gain it.
    machine.CursorColumn = 10;
    machine.CursorRow = 20;
    CaptureChanges(machine, frame, changed);
    EXPECT_EQ(Marked(changed, TextRows), (std::vector<int>{0, 20})) << "the cursor left row 0 for row 20";
    EXPECT_EQ(frame.Text(), FrameOf(machine).Text());

    changed.Clear();
    machine.Mode = VideoMode::Graphics;
    CaptureChanges(machine, frame, changed);
    EXPECT_TRUE(frame.IsGraphics());
    EXPECT_EQ(Marked(changed, ScreenHeight).size(), static_cast<std::size_t>(ScreenHeight));
}

TEST(FrameChanges, ACopyThatFollowsTheMarkedRowsStaysEqualToTheScreen) {
    // The window's copy is brought up to date from the kept frame with the
    // marked rows only, through draws, clears, palette and mode changes.
    std::mt19937 random(2024);
    Machine machine = GraphicsMachine();
    // CaptureChanges keeps the first frame current at every step; the second one sees only the
    // marked rows. Both start as equal default frames, so copying by rows has a common starting
    // point.
    Frame kept, shown;
    ChangedRows changed;
    for (int step = 0; step < 3000; ++step) {
        // Out of 100 values, one each switches the mode, changes a palette entry or clears the
        // pixels; 57 draw a pixel, 30 write a cell and 10 move the cursor. Pixels and cells are
        // written in either mode, so a change can stay hidden until the mode switches.
        const unsigned what = random() % 100;
        if (what == 0) {
            machine.Mode = machine.Mode == VideoMode::Graphics ? VideoMode::Text : VideoMode::Graphics;
        } else if (what == 1) {
            machine.Palette[random() % 4] = Rgb{static_cast<std::uint8_t>(random()), 0, 0};
        } else if (what == 2) {
            machine.Pixels.fill(0);
        } else if (what < 60) {
            machine.Pixel(static_cast<int>(random() % ScreenWidth), static_cast<int>(random() % ScreenHeight)) =
                static_cast<std::uint8_t>(random() % 4);
        } else if (what < 90) {
            machine.Cell(static_cast<int>(random() % TextColumns), static_cast<int>(random() % TextRows)) =
                TextCell{static_cast<char>('A' + random() % 26), static_cast<std::uint8_t>(random())};
        } else {
            machine.CursorColumn = static_cast<int>(random() % TextColumns);
            machine.CursorRow = static_cast<int>(random() % TextRows);
        }
        CaptureChanges(machine, kept, changed);
        // The window takes what changed now and then, not at every step.
        if (random() % 3 == 0) {
            CopyChangedRows(kept, shown, changed);
            // Clearing comes after the copy, or the rows would be lost. Marks left standing would
            // copy rows again later and so hide a mark that CaptureChanges failed to set.
            changed.Clear();
            // Built afresh from the machine and not taken from the kept frame, so an error that
            // the kept frame and its copy share still shows.
            const Frame truth = FrameOf(machine);
            ASSERT_EQ(shown.IsGraphics(), truth.IsGraphics()) << "step " << step;
            if (truth.IsGraphics()) {
                ASSERT_EQ(shown.Graphics(), truth.Graphics()) << "step " << step;
            } else {
                ASSERT_EQ(shown.Text(), truth.Text()) << "step " << step;
            }
        }
    }
}

TEST(FrameChanges, RunsOfChangedRows) {
    // Runs are half-open: rows 3, 4 and 5 give {3, 6}. The limit is a count of rows, so with 25
    // the marks 24 and 25 give {24, 25}, cut before row 25.
    struct Case {
        std::vector<int> Rows;
        int Limit;
        std::vector<std::pair<int, int>> Runs;
    };
    const Case cases[] = {
        {{}, 200, {}},
        {{0}, 200, {{0, 1}}},
        {{3, 4, 5, 9, 199}, 200, {{3, 6}, {9, 10}, {199, 200}}},
        {{20, 24, 25, 30}, 25, {{20, 21}, {24, 25}}},  // rows past the mode's last are no rows
    };
    for (const Case& c : cases) {
        ChangedRows changed;
        for (const int row : c.Rows) changed.Mark(row);
        std::vector<std::pair<int, int>> runs;
        // Runs are stored in the order of the calls, so the comparison also demands ascending
        // order, and no call at all when nothing is marked.
        changed.ForEachRun(c.Limit, [&](int first, int end) { runs.emplace_back(first, end); });
        EXPECT_EQ(runs, c.Runs) << "with " << c.Rows.size() << " rows marked";
    }
}

}  // namespace
