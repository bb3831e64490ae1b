// SPDX-License-Identifier: MIT
#pragma once
// Where the machine's picture goes in the window. The PC's monitor showed
// every mode at 4:3, so the picture keeps that shape at any window size,
// with black bars on the sides or at the top and bottom. Scaling is done in
// two steps: by whole numbers with hard pixel edges first, then smoothly
// for the remaining fraction, so that all rows and columns come out the
// same size and only their edges are blended.

struct PictureRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const PictureRect&) const = default;
};

struct PictureLayout {
    PictureRect Target;  // in the window's output pixels; empty when minimised
    int PrescaleX = 1;   // whole-number factors of the hard-edged step
    int PrescaleY = 1;
    bool operator==(const PictureLayout&) const = default;
};

PictureLayout LayOutPicture(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight);
