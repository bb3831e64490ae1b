// SPDX-License-Identifier: MIT
#pragma once
// A frame: a copy of the machine's screen at one moment, as a value that
// can be kept, compared and handed to another thread. Hosts are handed the
// machine at each wait and take frames of its screen there; what shows the
// game elsewhere (the window's thread, the page) only ever sees frames,
// which hold the screen and nothing of the keyboard or the speaker.

#include <array>
#include <bitset>
#include <cstdint>
#include <variant>

#include "machine/machine.h"

// A frame in graphics mode: a colour number 0..3 per pixel and the palette
// they show in.
struct GraphicsFrame {
    std::array<Rgb, 4> Palette{};
    std::array<std::uint8_t, ScreenWidth * ScreenHeight> Pixels{};

    std::uint8_t Pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y * ScreenWidth + x)]; }
    bool operator==(const GraphicsFrame&) const = default;
};

// A frame in text mode: 80x25 cells and the cursor.
struct TextFrame {
    std::array<TextCell, TextColumns * TextRows> Cells{};
    int CursorColumn = 0;
    int CursorRow = 0;

    const TextCell& Cell(int column, int row) const { return Cells[static_cast<std::size_t>(row * TextColumns + column)]; }
    bool operator==(const TextFrame&) const = default;
};

struct Frame {
    std::variant<TextFrame, GraphicsFrame> Content;
    // The machine's VideoGeneration when the frame was taken: a frame with
    // the generation of the one shown last has nothing new.
    std::uint64_t Generation = 0;

    bool IsGraphics() const { return std::holds_alternative<GraphicsFrame>(Content); }
    const GraphicsFrame& Graphics() const { return std::get<GraphicsFrame>(Content); }
    const TextFrame& Text() const { return std::get<TextFrame>(Content); }
};

// The rows of a frame that changed since some earlier one: pixel rows in
// graphics mode, cell rows in text mode. A host that keeps one frame and
// redraws only what changed keeps one of these beside it; a change of mode
// changes every row.
class ChangedRows {
public:
    static constexpr int MaxRows = ScreenHeight;

    void Mark(int row) { rows_.set(static_cast<std::size_t>(row)); }
    void MarkAll() { rows_.set(); }
    void Merge(const ChangedRows& other) { rows_ |= other.rows_; }
    void Clear() { rows_.reset(); }
    bool Any() const { return rows_.any(); }
    bool Has(int row) const { return rows_.test(static_cast<std::size_t>(row)); }

    // Calls f(first, end) for each run of changed rows below `rows`.
    template <typename F>
    void ForEachRun(int rows, F&& f) const {
        int row = 0;
        while (row < rows) {
            if (!Has(row)) {
                ++row;
                continue;
            }
            const int first = row;
            while (row < rows && Has(row)) ++row;
            f(first, row);
        }
    }

private:
    std::bitset<MaxRows> rows_;
};

// Takes a frame of the screen in the mode the machine is in, into a frame
// that may be reused (no allocation when it already holds that mode).
void CaptureFrame(const Machine& machine, Frame& frame);

// Brings `frame` up to date with the machine's screen, copying only the rows
// that differ, and marks them in `changed` (which keeps what it had). The
// text cursor's old and new rows count as changed when it moves.
void CaptureChanges(const Machine& machine, Frame& frame, ChangedRows& changed);

// Copies the rows marked in `changed` from one frame into another that was
// equal to it but for those rows; all of it when the two are in different
// modes.
void CopyChangedRows(const Frame& from, Frame& to, const ChangedRows& changed);

// How many rows `ChangedRows` counts for the frame's mode (200 or 25).
int FrameRows(const Frame& frame);
Frame FrameOf(const Machine& machine);

// A frame of the text screen's cells and cursor, whatever mode the machine
// is in: what stays behind when the program has ended.
TextFrame TextFrameOf(const Machine& machine);
