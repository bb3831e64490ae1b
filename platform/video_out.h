#pragma once
// What the machine's screen shows, for the hosts: as a picture (graphics
// mode 320x200 through the driver's palette, text mode 640x200 of 8x8
// glyphs in the sixteen text colours) and as text.

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/png.h"

constexpr int TextScreenPixelWidth = TextColumns * 8;   // 640
constexpr int TextScreenPixelHeight = TextRows * 8;     // 200

// The sixteen colours of the text screen, 0..15.
Rgb TextColourRgb(int colour);

RgbImage RenderGraphicsScreen(const Machine& machine);
// The cursor is an underline on the two bottom rows of its cell, in the
// cell's foreground colour.
RgbImage RenderTextScreen(const Machine& machine, bool drawCursor);
// Whichever of the two the current mode shows.
RgbImage RenderScreen(const Machine& machine, bool drawCursor);

// The 25 text lines as characters, trailing blanks trimmed. Characters the
// font has no glyph for show as blanks.
std::vector<std::string> TextScreenLines(const Machine& machine);
// The framebuffer as 200 lines of 320 digits 0..3.
std::vector<std::string> GraphicsScreenDigits(const Machine& machine);

// The text screen for a terminal, the way it stayed on the PC's screen when
// the program ended: the lines down to the cursor (or the last line with
// something on it, if lower), each ended by '\n'. With `ansiColours` the
// cells' colours come as escape sequences and every line ends in the
// terminal's own colours again.
std::string TextScreenForTerminal(const Machine& machine, bool ansiColours);
