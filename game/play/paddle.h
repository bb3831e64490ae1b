// SPDX-License-Identifier: MIT
#pragma once

// One paddle step: read at most one key (two after an ESC prefix), steer,
// move and redraw the paddle one pixel, wait 5 ms.
void MovePaddle();
