// SPDX-License-Identifier: MIT
#pragma once
// A frame's picture (picture.h) as 8-bit RGB, whole, for screenshots.

#include "hosts/common/picture.h"
#include "hosts/common/png.h"
#include "machine/frame.h"

// Of a frame in text mode, or of whichever kind the frame holds.
RgbPicture RgbPictureOf(const TextFrame& frame, bool drawCursor);
RgbPicture RgbPictureOf(const Frame& frame, bool drawCursor);
