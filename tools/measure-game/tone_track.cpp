// SPDX-License-Identifier: MIT
#include "tools/measure-game/tone_track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "machine/machine.h"
#include "hosts/common/speaker_synth.h"

namespace {

// The wave swings about 9000 either way; silence is exact zeros once the
// low-pass has let go, a few samples after the tone stops.
constexpr int SilenceLevel = 64;
constexpr int EndLevel = 5000;
// A tone's own zero crossings last a sample or two; this much quiet is a gap.
constexpr int MinGapSamples = 24;
// Neighbouring notes of the game lie at least 5.6% apart.
constexpr double PitchTolerance = 0.03;

std::vector<double> ZeroCrossings(std::span<const std::int16_t> s, std::size_t from, std::size_t to) {
    std::vector<double> at;
    for (std::size_t i = from + 1; i < to; ++i) {
        const double a = s[i - 1];
        const double b = s[i];
        if ((a < 0) != (b < 0)) at.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    return at;
}

// Where the filtered wave crosses zero, after the ideal edge: calibrated on
// the game's own synthesiser.
double CrossingDelay(int sampleRate) {
    SpeakerSynth synth(sampleRate);
    const auto divisor = static_cast<std::uint16_t>(1193181 / 1000);
    synth.SetDivisor(divisor);
    std::vector<std::int16_t> wave(static_cast<std::size_t>(sampleRate / 10));
    synth.Render(wave);
    const std::vector<double> crossings = ZeroCrossings(wave, 0, wave.size());
    const double step = static_cast<double>(PitClockHz) / divisor / sampleRate;
    // The k-th crossing ideally lies at (k + 1) / 2 cycles after the onset.
    double sum = 0;
    for (std::size_t k = 0; k < crossings.size(); ++k) sum += crossings[k] - (0.5 * static_cast<double>(k + 1)) / step;
    return crossings.empty() ? 0.0 : sum / static_cast<double>(crossings.size());
}

struct Run {
    std::size_t First = 0;  // index of its first half period: crossings First..Last+1
    std::size_t Last = 0;
    double Hz = 0;          // the known pitch it was given; 0: none
};

double NearestKnown(double hz, std::span<const double> known) {
    double best = 0;
    double bestError = PitchTolerance;
    for (double k : known) {
        const double error = std::abs(hz / k - 1);
        if (error < bestError) {
            bestError = error;
            best = k;
        }
    }
    return best;
}

// The moment between crossings c[m] and c[m + 1] at which the pitch went
// from fa to fb (cycles per sample), so that half a cycle passes between them.
double ChangeBetween(double cm, double cn, double fa, double fb) { return (0.5 + fa * cm - fb * cn) / (fa - fb); }

double PlaceChange(const std::vector<double>& c, const Run& a, const Run& b, int sampleRate) {
    const double fa = a.Hz / sampleRate;
    const double fb = b.Hz / sampleRate;
    double best = c[a.Last + 1];
    double bestInside = -std::numeric_limits<double>::infinity();
    for (std::size_t m = a.Last; m <= b.First && m + 1 < c.size(); ++m) {
        const double tau = ChangeBetween(c[m], c[m + 1], fa, fb);
        const double inside = std::min(tau - c[m], c[m + 1] - tau);
        if (inside > bestInside) {
            bestInside = inside;
            best = std::clamp(tau, c[m], c[m + 1]);
        }
    }
    return best;
}

void TrackRegion(std::span<const std::int16_t> s, std::size_t onset, std::size_t end, int sampleRate,
                 std::span<const double> known, double delay, std::vector<TrackedTone>& tones) {
    const std::vector<double> c = ZeroCrossings(s, onset, end);
    std::vector<Run> runs;
    for (std::size_t k = 0; k + 1 < c.size(); ++k) {
        const double hz = sampleRate / (2 * (c[k + 1] - c[k]));
        const double pitch = NearestKnown(hz, known);
        if (pitch == 0) continue;  // a half period across a change of pitch
        if (!runs.empty() && runs.back().Hz == pitch) {
            runs.back().Last = k;
        } else {
            runs.push_back(Run{k, k, pitch});
        }
    }
    // One half period between two notes is the crossing-over itself, even
    // when its length happens to match some third pitch.
    for (std::size_t r = 1; r + 1 < runs.size();) {
        if (runs[r].First == runs[r].Last && runs[r - 1].Hz != runs[r].Hz && runs[r + 1].Hz != runs[r].Hz) {
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(r));
            if (runs[r - 1].Hz == runs[r].Hz) {
                runs[r - 1].Last = runs[r].Last;
                runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(r));
            }
        } else {
            ++r;
        }
    }
    if (runs.empty()) {
        TrackedTone tone{static_cast<double>(onset), static_cast<double>(end), 0, true, true, 0};
        if (c.size() >= 2) tone.Hz = sampleRate * (static_cast<double>(c.size()) - 1) / (2 * (c.back() - c.front()));
        tones.push_back(tone);
        return;
    }
    double start = static_cast<double>(onset);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        TrackedTone tone;
        tone.Start = start;
        tone.FromSilence = r == 0;
        tone.HalfPeriods = static_cast<int>(runs[r].Last - runs[r].First + 1);
        tone.Hz = sampleRate * tone.HalfPeriods / (2 * (c[runs[r].Last + 1] - c[runs[r].First]));
        if (r + 1 < runs.size()) {
            tone.End = PlaceChange(c, runs[r], runs[r + 1], sampleRate) - delay;
        } else {
            tone.End = static_cast<double>(end);
            tone.ToSilence = true;
        }
        start = tone.End;
        tones.push_back(tone);
    }
}

}  // namespace

double SpeakerHz(double hz) {
    const unsigned divisor = 1193181 / static_cast<unsigned>(std::lround(hz));
    return static_cast<double>(PitClockHz) / divisor;
}

std::vector<TrackedTone> TrackTones(std::span<const std::int16_t> samples, int sampleRate,
                                    std::span<const double> knownHz) {
    const double delay = CrossingDelay(sampleRate);
    std::vector<TrackedTone> tones;
    std::size_t i = 0;
    const std::size_t n = samples.size();
    while (i < n) {
        if (std::abs(samples[i]) < SilenceLevel) {
            ++i;
            continue;
        }
        const std::size_t onset = i;
        std::size_t lastLoud = i;
        std::size_t lastHeard = i;
        while (i < n && i - lastHeard < MinGapSamples) {
            const int level = std::abs(samples[i]);
            if (level >= SilenceLevel) lastHeard = i;
            if (level >= EndLevel) lastLoud = i;
            ++i;
        }
        TrackRegion(samples, onset, lastLoud + 1, sampleRate, knownHz, delay, tones);
    }
    return tones;
}
