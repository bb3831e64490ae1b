// SPDX-License-Identifier: MIT
#include "tools/measure-game/click_pairing.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The first click of the run that `click` belongs to.
std::size_t RunStart(const std::vector<double>& clicks, std::size_t click) {
    while (click > 0 && clicks[click] - clicks[click - 1] < ClickPairing::RunGapMs) --click;
    return click;
}

}  // namespace

bool ShowsTurningStep(int fallX, int fallY, int riseX, int riseY) {
    // A fall at (100, 170) and a rise at (103, 167) give 3 steps and 3 + 167 - 170 = 0, so true; a
    // rise at (103, 169) gives 2, one step down, so false.
    const int steps = std::abs(riseX - fallX);
    // Of these steps, (steps + riseY - fallY) / 2 went down.
    return steps >= 1 && steps + riseY - fallY == 0;
}

// Every bounce ends as one latency, Unheard or Ambiguous. Clicks are not used up, so two close
// bounces can pair with the same one.
ClickPairing PairClicks(const std::vector<double>& bounces, const std::vector<double>& clicks) {
    ClickPairing pairing;
    for (const double bounce : bounces) {
        const auto first = static_cast<std::size_t>(
            std::lower_bound(clicks.begin(), clicks.end(), bounce + ClickPairing::EarliestMs) - clicks.begin());
        if (first == clicks.size() || clicks[first] >= bounce + ClickPairing::LatestMs) {
            ++pairing.Unheard;
            continue;
        }
        // With a bounce at 1000 and clicks at 950 and 970, first is 970 but its run starts at 950,
        // before the window, so the bounce is ambiguous.
        const std::size_t start = RunStart(clicks, first);
        // The next run, if it begins soon after.
        std::size_t next = first + 1;
        while (next < clicks.size() && clicks[next] - clicks[next - 1] < ClickPairing::RunGapMs) ++next;
        // Measured from the run's first click, not its last, so a long run can use up the whole
        // span.
        const bool another = next < clicks.size() && clicks[next] < clicks[first] + ClickPairing::OtherRunMs;
        if (start != first || another) {
            ++pairing.Ambiguous;
            continue;
        }
        pairing.LatenciesMs.push_back(clicks[first] - bounce);
    }
    return pairing;
}
