// SPDX-License-Identifier: MIT
#pragma once
// The emulated PC: video memory, the BIOS key buffer, the speaker. Plain data
// with small operations; no clock, no window and no host of its own. The
// console services change it as the game asks; a host (see host.h) is handed
// it when time passes, to feed keys in and to take frames of the screen.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int TextColumns = 80;
constexpr int TextRows = 25;

// Light grey on black: what the console holds when the program starts.
constexpr std::uint8_t StartTextAttribute = 0x07;

enum class VideoMode { Text, Graphics };

struct Rgb {
    std::uint8_t R = 0, G = 0, B = 0;
    bool operator==(const Rgb&) const = default;
};

struct TextCell {
    char Char = ' ';
    std::uint8_t Attribute = StartTextAttribute;  // high nibble background, low nibble foreground
    bool operator==(const TextCell&) const = default;
};

// One keystroke as the BIOS stores it. Extended keys (arrows, F-keys, ...)
// have character code 0 and carry their meaning in the scan code.
struct KeyStroke {
    std::uint8_t Char = 0;
    std::uint8_t Scan = 0;
    bool operator==(const KeyStroke&) const = default;
};

// The BIOS type-ahead buffer: a ring of 16 slots of which 15 can hold keys,
// because a full ring would look empty. A key that finds it full is lost.
class KeyBuffer {
public:
    static constexpr int Slots = 16;
    static constexpr int Capacity = Slots - 1;

    bool Push(KeyStroke key);  // false when the key was dropped
    bool Empty() const { return head_ == tail_; }
    int Count() const { return (tail_ - head_ + Slots) % Slots; }
    KeyStroke Pop();           // the buffer must not be empty
    void Clear() { head_ = tail_ = 0; }

private:
    std::array<KeyStroke, Slots> slots_{};
    int head_ = 0;
    int tail_ = 0;
};

// The timer chip that drives the speaker counts at 14.31818 MHz / 12,
// 1 193 181.67 Hz: a divisor d sounds at PitClockHz / d.
constexpr unsigned PitClockHz = 1193182;

// The divisor that the console's Sound sets for `hz`. It divides the clock
// with its fraction dropped, 1193181, one less than the rounded PitClockHz;
// so a tone asked for comes out a hair high, as it did on the PC.
constexpr unsigned SoundDivisor(unsigned hz) { return (PitClockHz - 1) / hz; }

// The speaker follows the timer channel: silent, or a square wave whose
// frequency is PitClockHz / Divisor. Hz keeps the frequency that was asked for.
struct SpeakerState {
    std::uint16_t Divisor = 0;  // 0: silent
    unsigned Hz = 0;            // 0: silent
    bool operator==(const SpeakerState&) const = default;
};

struct Machine {
    VideoMode Mode = VideoMode::Text;

    // The screen in graphics mode: one colour number 0..3 per pixel, row by
    // row, and the palette that the driver set for them.
    std::array<std::uint8_t, ScreenWidth * ScreenHeight> Pixels{};
    std::array<Rgb, 4> Palette{};
    // The texts written on the graphics screen since it was last cleared,
    // in the order written: what the picture says in words, for a host
    // that reads the screen aloud.
    std::vector<std::string> GraphicsTexts;

    // The screen in text mode: 80x25 cells, the cursor and the attribute
    // for new text.
    std::array<TextCell, TextColumns * TextRows> Text{};
    int CursorColumn = 0;
    int CursorRow = 0;
    std::uint8_t TextAttribute = StartTextAttribute;

    KeyBuffer Keys;
    // The scan code of an extended key whose 0 has been read already.
    std::uint8_t PendingScan = 0;
    bool PendingScanValid = false;
    // Ctrl-Break ends the program at the next console call while this is on.
    bool BreakChecking = true;
    bool BreakPressed = false;

    SpeakerState Speaker;

    // Bumped whenever what the screen shows may have changed, so that a
    // host presents only when there is something new.
    std::uint64_t VideoGeneration = 0;

    std::uint8_t& Pixel(int x, int y) { return Pixels[static_cast<std::size_t>(y * ScreenWidth + x)]; }
    std::uint8_t Pixel(int x, int y) const { return Pixels[static_cast<std::size_t>(y * ScreenWidth + x)]; }
    TextCell& Cell(int column, int row) { return Text[static_cast<std::size_t>(row * TextColumns + column)]; }
    const TextCell& Cell(int column, int row) const { return Text[static_cast<std::size_t>(row * TextColumns + column)]; }

    void VideoChanged() { ++VideoGeneration; }
    // Every text cell blank in `attribute`.
    void ClearText(std::uint8_t attribute);
    // Moves the text up one row; the new bottom row is blank in `attribute`.
    void ScrollTextUp(std::uint8_t attribute);
    // Ctrl-Break from the keyboard: the break flag raised, and code 3 with
    // no scan code in the buffer. Every other key goes in by DeliverKey
    // (machine/keys.h).
    void DeliverCtrlBreak();
};
