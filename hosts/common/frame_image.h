#pragma once
// A frame as an RGB image of what a player sees (frame_picture.h), for
// screenshots.

#include "hosts/common/picture.h"
#include "hosts/common/png.h"
#include "machine/frame.h"

RgbImage RenderTextScreen(const TextFrame& screen, bool drawCursor);
// Whichever of the two the frame holds.
RgbImage RenderFrame(const Frame& frame, bool drawCursor);
