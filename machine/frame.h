#pragma once
// A frame: what the machine's screen shows at one moment, as a value that a
// host can keep, copy and show on another thread. Hosts get frames, never
// the machine itself: a frame holds the picture and nothing of the keyboard
// or the speaker.

#include <array>
#include <cstdint>
#include <variant>

#include "machine/machine.h"

// Graphics mode: a colour number 0..3 per pixel and the palette they show in.
struct GraphicsScreen {
    std::array<Rgb, 4> Palette{};
    std::array<std::uint8_t, ScreenWidth * ScreenHeight> Pixels{};

    std::uint8_t Pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y * ScreenWidth + x)]; }
    bool operator==(const GraphicsScreen&) const = default;
};

// Text mode: 80x25 cells and the cursor.
struct TextScreen {
    std::array<TextCell, TextColumns * TextRows> Cells{};
    int CursorColumn = 0;
    int CursorRow = 0;

    const TextCell& Cell(int column, int row) const { return Cells[static_cast<std::size_t>(row * TextColumns + column)]; }
    bool operator==(const TextScreen&) const = default;
};

struct Frame {
    std::variant<TextScreen, GraphicsScreen> Screen;
    // The machine's VideoGeneration when the frame was taken: a frame with
    // the generation of the one shown last has nothing new.
    std::uint64_t Generation = 0;

    bool IsGraphics() const { return std::holds_alternative<GraphicsScreen>(Screen); }
    const GraphicsScreen& Graphics() const { return std::get<GraphicsScreen>(Screen); }
    const TextScreen& Text() const { return std::get<TextScreen>(Screen); }
};

// The screen in the mode the machine is in, into a frame that may be reused
// (no allocation when it already holds that mode).
void CaptureFrame(const Machine& machine, Frame& frame);
Frame FrameOf(const Machine& machine);

// The text screen's cells and cursor, whatever mode the machine is in: what
// stays behind when the program has ended.
TextScreen TextScreenOf(const Machine& machine);
