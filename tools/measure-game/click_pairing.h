// SPDX-License-Identifier: MIT
#pragma once
// Which click in the sink belongs to which bounce seen in the window.
//
// A bounce on the paddle often clicks more than once: the ball touches the
// paddle again in the steps after (a solid pixel behind it, the paddle
// running under it), one click a step. Such a run of clicks is one event,
// and the bounce's click is its first. A run that began well before the
// bounce was seen is the ball grazing the paddle for steps before it
// turned: which of its clicks turned it cannot be told, and the bounce is
// left out; so is one with another run just after the first (the ball hit
// a wall just before the paddle, say).

#include <cstddef>
#include <optional>
#include <vector>

struct ClickPairing {
    // Clicks closer than this to the one before are one run (a step with a
    // click lasts 18 ms; two such steps with one silent step between are
    // 30 ms apart).
    static constexpr double RunGapMs = 40;
    // The click may come this long before the bounce's picture (a picture
    // that is late) or this long after it.
    static constexpr double EarliestMs = -40;
    static constexpr double LatestMs = 300;
    // Another run that begins this soon after the first could be the
    // bounce's as well.
    static constexpr double OtherRunMs = 100;

    std::vector<double> LatenciesMs;  // click minus picture, for each bounce paired
    std::size_t Unheard = 0;          // bounces with no click near them
    std::size_t Ambiguous = 0;        // bounces left out as above
};

// The ball moves one pixel on each axis per step, and the window shows
// only some of its steps (about 60 pictures a second against steps of 12
// and 18 ms). Between a picture of the ball falling at (fallX, fallY) and
// the next, of it rising at (riseX, riseY), it took |riseX - fallX| steps
// (no wall between): true if none of them went down, so that the falling
// picture already showed the ball at the row it turned on, the turning
// step's picture. The click comes one step (12 ms) after that step, in the
// step that draws the ball risen.
bool ShowsTurningStep(int fallX, int fallY, int riseX, int riseY);

// Bounces' pictures and clicks' first samples, in ms on one clock, each in
// time order.
ClickPairing PairClicks(const std::vector<double>& bounces, const std::vector<double>& clicks);
