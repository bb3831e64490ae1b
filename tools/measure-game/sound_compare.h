// SPDX-License-Identifier: MIT
#pragma once
// A recording of the real game's sound set against zubzab-sim's sound log
// for the same keys, note by note: where each one starts against its place
// in the log, and how long it lasts against its length there.
//
// Keys reach the real game at other moments than the log's, so both are
// cut into the same pieces first: each title tune from its first note, each
// game from its fanfare. Within a piece every note has its place: the log's
// time on a line fitted to the whole piece (its slope is the pace: the
// sink's clock may run a little fast or slow), so a note cut short or moved
// shows as such, the first one included. A title's last note is cut by the
// key in both and not compared. Every rest inside a piece is checked like a
// note: its length against the log's. With one offset for the whole
// recording, the pieces must also keep their places against each other
// (for a session whose only key is the introduction's, say).

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct SoundComparison {
    // Faster or slower than this, the game's timing is off, whatever the sink's clock.
    static constexpr double MaxPacePercent = 0.1;

    int Compared = 0;          // notes compared
    int OutOfTolerance = 0;    // notes whose start or length is off by more than the tolerance
    int Dropouts = 0;          // notes broken by silence inside them (the sound server ran dry)
    bool Matched = false;      // the same notes, in the same pieces, in both
    double FirstNoteMs = 0;    // the first title's first note, as recorded
    double FirstNoteLogMs = 0; // and in the log (when the first piece is a title)
    double PacePercent = 0;    // the recording's tempo against the log's
    double WorstStartMs = 0;   // the largest distance of a start from its place
    double WorstLengthMs = 0;  // the largest error of a length
    int Rests = 0;             // rests compared
    int RestsOutOfTolerance = 0;
    double WorstRestMs = 0;    // the largest error of a rest's length
    int Clicks = 0;            // bounce clicks in the log's games
    int ClicksInPlace = 0;     // of them, heard at their steps
    bool Passed() const {
        return Matched && Compared > 0 && OutOfTolerance == 0 && RestsOutOfTolerance == 0 && Dropouts == 0 &&
               std::abs(PacePercent) <= MaxPacePercent;
    }
};

struct CompareOptions {
    double ToleranceMs = 8;
    bool Verbose = false;    // every note, not only those out of tolerance
    bool OneOffset = false;  // one offset for the whole recording, not one for each piece
};

// `log` is zubzab-sim's --sound-log text. Prints the comparison and a summary.
SoundComparison CompareSounds(const std::vector<std::int16_t>& samples, int sampleRate, const std::string& log,
                              const CompareOptions& options);
