// SPDX-License-Identifier: MIT
#pragma once
// A frame as text: for shots that tests and tools read, and for the
// terminal that the program was started from.

#include <string>
#include <vector>

#include "machine/frame.h"

// The 25 text lines as characters, trailing blanks trimmed. Characters the
// font has no glyph for show as blanks.
std::vector<std::string> TextFrameLines(const TextFrame& frame);
// A frame in graphics mode as 200 lines of 320 digits 0..3.
std::vector<std::string> GraphicsFrameDigits(const GraphicsFrame& frame);
// Whichever of the two the frame holds.
std::vector<std::string> FrameLines(const Frame& frame);

// A text frame for a terminal, the way the screen stayed on the PC when
// the program ended: the lines down to the cursor (or the last line with
// something on it, if lower), each ended by '\n'. With `ansiColours` the
// cells' colours come as escape sequences and every line ends in the
// terminal's own colours again.
std::string TextFrameForTerminal(const TextFrame& frame, bool ansiColours);
