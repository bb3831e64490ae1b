#include "machine/frame.h"

#include <algorithm>

void CaptureFrame(const Machine& machine, Frame& frame) {
    if (machine.Mode == VideoMode::Graphics) {
        auto* screen = std::get_if<GraphicsScreen>(&frame.Screen);
        if (screen == nullptr) screen = &frame.Screen.emplace<GraphicsScreen>();
        screen->Palette = machine.Palette;
        screen->Pixels = machine.Framebuffer;
    } else {
        auto* screen = std::get_if<TextScreen>(&frame.Screen);
        if (screen == nullptr) screen = &frame.Screen.emplace<TextScreen>();
        screen->Cells = machine.Text;
        screen->CursorColumn = machine.CursorColumn;
        screen->CursorRow = machine.CursorRow;
    }
    frame.Generation = machine.VideoGeneration;
}

Frame FrameOf(const Machine& machine) {
    Frame frame;
    CaptureFrame(machine, frame);
    return frame;
}

TextScreen TextScreenOf(const Machine& machine) {
    return TextScreen{machine.Text, machine.CursorColumn, machine.CursorRow};
}

namespace {

template <typename Cell, std::size_t N>
bool UpdateRow(const std::array<Cell, N>& from, std::array<Cell, N>& to, int row, int width) {
    const auto first = from.begin() + row * width;
    const auto out = to.begin() + row * width;
    if (std::equal(first, first + width, out)) return false;
    std::copy(first, first + width, out);
    return true;
}

template <typename Cell, std::size_t N>
void CopyRows(const std::array<Cell, N>& from, std::array<Cell, N>& to, const ChangedRows& changed, int rows, int width) {
    changed.ForEachRun(rows, [&](int first, int end) {
        std::copy(from.begin() + first * width, from.begin() + end * width, to.begin() + first * width);
    });
}

}  // namespace

void UpdateFrame(const Machine& machine, Frame& frame, ChangedRows& changed) {
    const bool graphics = machine.Mode == VideoMode::Graphics;
    if (graphics != frame.IsGraphics()) {
        CaptureFrame(machine, frame);
        changed.MarkAll();
        return;
    }
    if (graphics) {
        auto& screen = std::get<GraphicsScreen>(frame.Screen);
        if (screen.Palette != machine.Palette) {
            CaptureFrame(machine, frame);
            changed.MarkAll();
            return;
        }
        for (int row = 0; row < ScreenHeight; ++row) {
            if (UpdateRow(machine.Framebuffer, screen.Pixels, row, ScreenWidth)) changed.Mark(row);
        }
    } else {
        auto& screen = std::get<TextScreen>(frame.Screen);
        for (int row = 0; row < TextRows; ++row) {
            if (UpdateRow(machine.Text, screen.Cells, row, TextColumns)) changed.Mark(row);
        }
        if (screen.CursorColumn != machine.CursorColumn || screen.CursorRow != machine.CursorRow) {
            // A cursor outside the screen is not drawn, so its row is no row.
            if (screen.CursorRow >= 0 && screen.CursorRow < TextRows) changed.Mark(screen.CursorRow);
            if (machine.CursorRow >= 0 && machine.CursorRow < TextRows) changed.Mark(machine.CursorRow);
            screen.CursorColumn = machine.CursorColumn;
            screen.CursorRow = machine.CursorRow;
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
        auto& screen = std::get<GraphicsScreen>(to.Screen);
        screen.Palette = from.Graphics().Palette;
        CopyRows(from.Graphics().Pixels, screen.Pixels, changed, ScreenHeight, ScreenWidth);
    } else {
        auto& screen = std::get<TextScreen>(to.Screen);
        CopyRows(from.Text().Cells, screen.Cells, changed, TextRows, TextColumns);
        screen.CursorColumn = from.Text().CursorColumn;
        screen.CursorRow = from.Text().CursorRow;
    }
    to.Generation = from.Generation;
}

int FrameRows(const Frame& frame) { return frame.IsGraphics() ? ScreenHeight : TextRows; }
