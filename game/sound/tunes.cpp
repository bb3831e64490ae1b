// SPDX-License-Identifier: MIT
#include "game/sound/tunes.h"

#include "game/state.h"
#include "services/console.h"

// Five phrases of eight: a rising and falling figure from C5, again, a
// fourth higher from F5, once more from C5, and a closing phrase of rests.
const std::array<std::uint16_t, 41> TuneNotes{
    0,
    523, 659, 784, 880, 934, 880, 784, 659,
    523, 659, 784, 880, 934, 880, 784, 659,
    698, 880, 1046, 1174, 1246, 1174, 1046, 880,
    523, 659, 784, 880, 934, 880, 784, 659,
    784, 0, 784, 0, 698, 0, 698, 0};

const std::array<std::uint16_t, 41> TuneLengths{
    0,
    10, 10, 10, 5, 15, 10, 10, 10,
    10, 10, 10, 5, 15, 10, 10, 10,
    10, 10, 10, 5, 15, 10, 10, 10,
    10, 10, 10, 5, 15, 10, 10, 10,
    5, 10, 15, 10, 5, 10, 15, 10};

void PlayTuneStep() {
    if (Game.TuneTicks != 0) {
        --Game.TuneTicks;
    } else {
        if (Game.TuneIndex >= 40) {
            Game.TuneIndex = 1;
        } else {
            ++Game.TuneIndex;
        }
        Game.TuneTicks = static_cast<std::int16_t>(TuneLengths[static_cast<std::size_t>(Game.TuneIndex)]);
    }
    const unsigned note = TuneNotes[static_cast<std::size_t>(Game.TuneIndex)];
    Sound(note);
    // A rest: Sound(0) changed nothing, so silence what sounded before.
    if (note == 0) NoSound();
}

const std::array<FanfareNote, 6> FanfareNotes{{{523, 90}, {659, 90}, {784, 90}, {659, 90}, {784, 90}, {1046, 450}}};

void PlayFanfare() {
    for (const FanfareNote& note : FanfareNotes) {
        Sound(note.Hz);
        Delay(note.Ms);
    }
    NoSound();
}
