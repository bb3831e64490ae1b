// SPDX-License-Identifier: MIT
#include "machine/frame.h"

#include <algorithm>

// Copies the machine's screen into frames, either whole or row by row. CaptureChanges compares
// each row with the frame's copy, overwrites those that differ and marks them in a ChangedRows;
// CopyChangedRows then follows such marks to bring a second frame level without comparing again.
// When the modes differ, both fall back to a full copy. The generation number travels with a
// Frame's content.
void CaptureFrame(const Machine& machine, Frame& frame) {
    if (machine.Mode == VideoMode::Graphics) {
        auto* copy = std::get_if<GraphicsFrame>(&frame.Content);
        if (copy == nullptr) copy = &frame.Content.emplace<GraphicsFrame>();
        copy->Palette = machine.Palette;
        copy->Pixels = machine.Pixels;
    } else {
        auto* copy = std::get_if<TextFrame>(&frame.Content);
        if (copy == nullptr) copy = &frame.Content.emplace<TextFrame>();
        copy->Cells = machine.Text;
        copy->CursorColumn = machine.CursorColumn;
        copy->CursorRow = machine.CursorRow;
    }
    frame.Generation = machine.VideoGeneration;
}

Frame FrameOf(const Machine& machine) {
    Frame frame;
    CaptureFrame(machine, frame);
    return frame;
}

TextFrame TextFrameOf(const Machine& machine) {
    return TextFrame{machine.Text, machine.CursorColumn, machine.CursorRow};
}

namespace {

// Row 2 of the text screen spans cells 160 to 239. An equal row is left untouched and gives false,
// so the caller marks only real differences.
template <typename Cell, std::size_t N>
bool UpdateRow(const std::array<Cell, N>& from, std::array<Cell, N>& to, int row, int width) {
    const auto first = from.begin() + row * width;
    const auto out = to.begin() + row * width;
    if (std::equal(first, first + width, out)) return false;
    std::copy(first, first + width, out);
    return true;
}

// A run's end is exclusive: text rows 3 to 5 arrive as first 3, end 6, and cells 240 to 479 are
// copied in one go.
template <typename Cell, std::size_t N>
void CopyRows(const std::array<Cell, N>& from, std::array<Cell, N>& to, const ChangedRows& changed, int rows, int width) {
    changed.ForEachRun(rows, [&](int first, int end) {
        std::copy(from.begin() + first * width, from.begin() + end * width, to.begin() + first * width);
    });
}

}  // namespace

void CaptureChanges(const Machine& machine, Frame& frame, ChangedRows& changed) {
    const bool graphics = machine.Mode == VideoMode::Graphics;
    // Must come before the std::get calls below, which throw when the frame holds the other mode.
    if (graphics != frame.IsGraphics()) {
        CaptureFrame(machine, frame);
        changed.MarkAll();
        return;
    }
    if (graphics) {
        auto& copy = std::get<GraphicsFrame>(frame.Content);
        // Pixels hold colour numbers, so a new palette alters how rows look even where their
        // numbers are equal; comparing rows alone would miss that.
        if (copy.Palette != machine.Palette) {
            CaptureFrame(machine, frame);
            changed.MarkAll();
            return;
        }
        for (int row = 0; row < ScreenHeight; ++row) {
            if (UpdateRow(machine.Pixels, copy.Pixels, row, ScreenWidth)) changed.Mark(row);
        }
    } else {
        auto& copy = std::get<TextFrame>(frame.Content);
        for (int row = 0; row < TextRows; ++row) {
            if (UpdateRow(machine.Text, copy.Cells, row, TextColumns)) changed.Mark(row);
        }
        if (copy.CursorColumn != machine.CursorColumn || copy.CursorRow != machine.CursorRow) {
            // A cursor outside the screen is not drawn, so its row is no row.
            if (copy.CursorRow >= 0 && copy.CursorRow < TextRows) changed.Mark(copy.CursorRow);
            if (machine.CursorRow >= 0 && machine.CursorRow < TextRows) changed.Mark(machine.CursorRow);
            // Stored only after the marks above, which need the old row still in the copy.
            copy.CursorColumn = machine.CursorColumn;
            copy.CursorRow = machine.CursorRow;
        }
    }
    frame.Generation = machine.VideoGeneration;
}

void CopyChangedRows(const Frame& from, Frame& to, const ChangedRows& changed) {
    if (from.IsGraphics() != to.IsGraphics()) {
        to = from;
        return;
    }
    if (from.IsGraphics()) {
        auto& copy = std::get<GraphicsFrame>(to.Content);
        // Copied whatever is marked, since the marks speak of rows only.
        copy.Palette = from.Graphics().Palette;
        CopyRows(from.Graphics().Pixels, copy.Pixels, changed, ScreenHeight, ScreenWidth);
    } else {
        auto& copy = std::get<TextFrame>(to.Content);
        CopyRows(from.Text().Cells, copy.Cells, changed, TextRows, TextColumns);
        copy.CursorColumn = from.Text().CursorColumn;
        copy.CursorRow = from.Text().CursorRow;
    }
    to.Generation = from.Generation;
}

int FrameRows(const Frame& frame) { return frame.IsGraphics() ? ScreenHeight : TextRows; }
