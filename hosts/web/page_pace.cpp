#include "hosts/web/page_pace.h"

#include <algorithm>

double PagePace::Delay(double now, unsigned ms) {
    if (!paced_ || now - deadline_ > PaceMaxBehindMs) deadline_ = now;
    deadline_ += ms;
    paced_ = true;
    const double ahead = deadline_ - now;
    return ahead >= PaceMinWaitMs ? ahead : 0.0;
}

double PagePace::ToneTime(double now) const {
    if (!paced_) return now;
    // A game that did not wait the last hair of a delay is still on its
    // timeline, a little ahead of the clock.
    return std::clamp(deadline_, now - PaceMaxStampLagMs, now + PaceMinWaitMs);
}

bool PagePace::MustYield(double now, double lastYield) { return now - lastYield >= PaceMaxBusyMs; }
