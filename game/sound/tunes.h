// SPDX-License-Identifier: MIT
#pragma once
// The title tune and the start fanfare, on the speaker's single tone.

#include <array>
#include <cstdint>

// The title tune, entries 1..40; entry 0 is never played. A note of 0 Hz
// is a rest.
extern const std::array<std::uint16_t, 41> TuneNotes;
// Extra ticks each entry lasts: an entry sounds for TuneLengths + 1 ticks.
extern const std::array<std::uint16_t, 41> TuneLengths;

// The fanfare before every game: five short notes and a long one.
struct FanfareNote {
    std::uint16_t Hz;
    std::uint16_t Ms;
};
extern const std::array<FanfareNote, 6> FanfareNotes;

// One tick of the title tune; returns at once, the tone sounding on.
void PlayTuneStep();
// The six notes before every game, about 900 ms; ends silent.
void PlayFanfare();
