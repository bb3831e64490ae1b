// SPDX-License-Identifier: MIT
#include "hosts/common/picture_layout.h"

#include <algorithm>

PictureLayout LayOutPicture(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight) {
    PictureLayout layout;
    if (outputWidth <= 0 || outputHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return layout;

    // The largest 4:3 rectangle that fits, rounded to whole pixels.
    int width = outputWidth;
    int height = (outputWidth * 3 + 2) / 4;
    if (height > outputHeight) {
        height = outputHeight;
        width = std::min(outputWidth, (outputHeight * 4 + 1) / 3);
    }
    layout.Target = {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};

    // The hard-edged step never overshoots, so the smooth step only ever
    // enlarges by less than two: an edge is blended in two pixels at most.
    layout.PrescaleX = std::max(1, width / sourceWidth);
    layout.PrescaleY = std::max(1, height / sourceHeight);
    return layout;
}
