#pragma once
// A frame as a picture of what a player sees: graphics mode 320x200 through
// the driver's palette, text mode 640x200 of 8x8 glyphs in the sixteen text
// colours.

#include "hosts/common/png.h"
#include "machine/frame.h"

constexpr int TextScreenPixelWidth = TextColumns * 8;   // 640
constexpr int TextScreenPixelHeight = TextRows * 8;     // 200

// The sixteen colours of the text screen, 0..15.
Rgb TextColourRgb(int colour);

RgbImage RenderGraphicsScreen(const GraphicsScreen& screen);
// The cursor is an underline on the two bottom rows of its cell, in the
// cell's foreground colour.
RgbImage RenderTextScreen(const TextScreen& screen, bool drawCursor);
// Whichever of the two the frame holds.
RgbImage RenderFrame(const Frame& frame, bool drawCursor);
