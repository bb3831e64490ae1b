// SPDX-License-Identifier: MIT
#pragma once
// What the page adds to the rules of time (hosts/common/timeline.h). A
// browser clamps short timers to 4 ms or more and wakes a page late as it
// pleases, so a delay cannot be one timer each: the page yields only while
// the game is well ahead of its chain of delays, and a wait that ends late
// is made up by the delays after it, which then do not wait at all. So a
// Delay(2) costs 2 ms on average, and the pace over a minute is the sum of
// the delays. Times are the page's milliseconds, hidden time left out.

#include "hosts/common/timeline_host.h"

// Ahead by less than this, the page does not yield: a timer could not be
// that short, and every yield costs the browser's time, so the game yields
// about once a display frame (60 times a second) in play, which is as often
// as a player can see it move. Over a minute the pace stays within a wait's
// length of the sum of the delays.
constexpr double PageMinWaitMs = 17.0;
// A game that does not wait (behind its timeline, or polling) still gives
// the page a moment this often, to draw and to take in keys.
constexpr double PageMaxBusyMs = 50.0;
// The page ends a short wait in the display frame nearest its time
// (web_host.js), up to half of the longest frame it counts (20 ms) early.
constexpr double PageEarlyEndMs = 10.0;

// The host as the page keeps it; after a replay the player's keys are the
// game's, so that a watched game can be played on.
inline constexpr TimelineHostSettings PageHostSettings{
    .MinWaitMs = PageMinWaitMs,
    .MaxBusyMs = PageMaxBusyMs,
    .EarlyEndMs = PageEarlyEndMs,
    .TypedAfterReplay = true,
};
