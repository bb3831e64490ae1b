// SPDX-License-Identifier: MIT
#pragma once
// Key to picture: steering keys typed into the game's window through the X
// server's test extension (as xdotool types them), and the window read back
// until it shows the paddle turning.

#include <string>

// Takes `count` samples in play (starting games from the title as needed)
// and prints each one and the median, p90 and maximum. 0 when it got them.
int MeasureKeyLatency(int count);

// Picture to sound: plays the game, keeping the ball in play, and times
// every bounce on the paddle from its first picture in the window (X
// Damage) to the click's first sample in the sound server's sink. The
// bounce's picture is the first one of the ball at the row it turned on
// (the game clicks a step, 12 ms, after it); the first picture with the
// ball risen again is given too. The sink comes through standard input
// (raw 16-bit mono 48 kHz, as parec records it; a click is timed by the
// reads' arrival), or, with `monitor` (a sink's monitor source), from the
// sound server itself, a click timed as the sink played it by the server's
// timing, and by arrival as well, in fragments of `fragmentMs`: a
// PipeWire server runs its graph in periods no longer than the shortest
// that a client asks for, so a short one shortens the game's as well. Until `count` bounces or `seconds`;
// prints the median and p90 of each. ZUBZAB_MEASURE_TRACE set: every look
// at the ball, bounce and click on standard error.
int MeasureClickLatency(int count, double seconds, const std::string& monitor, int fragmentMs);
