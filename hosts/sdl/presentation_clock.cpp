// SPDX-License-Identifier: MIT
#include "hosts/sdl/presentation_clock.h"

#include <algorithm>

// Works out when the next picture may go up. Shown moves the grid on and uses up hurried pictures,
// GameChanged marks a change as hurried while any of those remain, and NextShowing takes the
// earliest of the times that apply.
void PresentationClock::GameChanged() {
    gameHasNews_ = true;
    changeAfterKey_ = Hurrying();
}

void PresentationClock::Shown(TimePoint now, bool hurry) {
    if (Due(now)) {
        // On a steady grid of picture times while pictures stream, so that
        // waking up late does not stretch the period.
        const bool onGrid = shownOnce_ && now - lastOnGrid_ < 2 * PicturePeriod;
        // A picture due at 16.667 ms but shown at 20 ms is booked at 16.667, so the next is due at
        // 33.334. After a gap of two periods or more the grid starts anew at `now`.
        lastOnGrid_ = onGrid ? lastOnGrid_ + PicturePeriod : now;
    }
    if (hurry) {
        changeAfterKey_ = false;
        --hurriedLeft_;
    }
    lastShown_ = now;
    shownOnce_ = true;
}

PresentationClock::TimePoint PresentationClock::NextShowing(TimePoint now, bool pictureWaiting, bool blinking,
                                                            Clock::duration longest) const {
    TimePoint next = now + longest;
    if (gameHasNews_ || pictureWaiting) next = std::min(next, std::max(now, lastOnGrid_ + PicturePeriod));
    if (changeAfterKey_) next = std::min(next, std::max(now, lastShown_ + HurryGap));
    if (blinking) {
        // Whole half periods since the start, rounded down, so halves + 1 is the next flip and
        // lies after `now`.
        const auto halves = (now - started_) / BlinkHalfPeriod;
        next = std::min(next, started_ + (halves + 1) * BlinkHalfPeriod);
    }
    return next;
}
