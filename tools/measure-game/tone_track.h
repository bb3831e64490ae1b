// SPDX-License-Identifier: MIT
#pragma once
// Reads the speaker's square wave back out of recorded samples: where each
// tone starts and ends, and at what pitch. The wave keeps its phase when the
// pitch changes, so a change between two notes can be placed to a fraction
// of a sample from the zero crossings on either side of it.

#include <cstdint>
#include <span>
#include <vector>

struct TrackedTone {
    double Start = 0;  // samples; where the tone began (onset or change of pitch)
    double End = 0;    // samples; where it stopped or changed
    double Hz = 0;     // measured from its zero crossings
    bool FromSilence = false;  // began with an onset, not a change of pitch
    bool ToSilence = false;    // ended in silence, not a change of pitch
    int HalfPeriods = 0;       // whole half periods seen inside it
};

// Frequencies the speaker can make near `hz`: what the timer's divisor gives.
double SpeakerHz(double hz);

// All tones in order. `knownHz` are the pitches that may occur (the game's
// notes and clicks); a run of half periods is given the nearest of them, so
// that the place of a change is computed from exact frequencies.
std::vector<TrackedTone> TrackTones(std::span<const std::int16_t> samples, int sampleRate,
                                    std::span<const double> knownHz);
