#pragma once
// The text cursor blinks as the CGA's did: 8 of its 60 frames a second on,
// 8 off. Every host that shows the text screen blinks it at this pace.

#include <chrono>

inline constexpr std::chrono::milliseconds CursorBlinkHalfPeriod{133};
