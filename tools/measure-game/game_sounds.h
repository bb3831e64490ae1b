// SPDX-License-Identifier: MIT
#pragma once
// What the game's sounds in a recording say about its timing: the title
// tune entry by entry and pass by pass, the start fanfare note by note, and
// the bounce clicks of play with their spacing.

#include <cstdint>
#include <vector>

// Prints the report on standard output. Durations are divided by `scale`:
// 1 reads the recording at its nominal rate; a recording that ran at
// `scale` times real time is read back in real time.
void ReportGameSounds(const std::vector<std::int16_t>& samples, int sampleRate, double scale);
