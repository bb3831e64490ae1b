#pragma once
// Key to picture: steering keys typed into the game's window through the X
// server's test extension (as xdotool types them), and the window read back
// until it shows the paddle turning.

// Takes `count` samples in play (starting games from the title as needed)
// and prints each one and the median, p90 and maximum. 0 when it got them.
int MeasureKeyLatency(int count);
