// SPDX-License-Identifier: MIT
#pragma once
// The text cursor blinks as the CGA's did: on for 8 of the monitor's 60
// refreshes a second, off for 8. Every host that shows the text screen
// blinks it at this pace.

#include <chrono>

inline constexpr std::chrono::milliseconds CursorBlinkHalfPeriod{133};
