// SPDX-License-Identifier: MIT
#include "tools/measure-game/game_sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "tools/measure-game/tone_track.h"
#include "game/sound/tunes.h"

namespace {

// Turns the tones tracked in a recording into a printed timing report that sets measured durations
// against nominal ones. ReportGameSounds collects the pitches to expect, has TrackTones find the
// tones, and hands them to a Reader for a single Report. Fanfares are marked first because the
// tune search skips their tones; the tune and click passes then note the tones they recognise, and
// the last pass lists whatever is left. That order has to stay. Tones keep their positions in
// samples, which become milliseconds, with the scale taken out, only when they are read.
constexpr double TickMs = 32;  // the title wait's delay per tune tick
constexpr int TuneEntries = 40;


constexpr double ClickLowHz = 500;
constexpr double ClickHighHz = 600;
constexpr double ClickPartMs = 3;
constexpr double StepMs = 12;  // the delays of a play step without a click
// Clicks further apart than this belong to different games.
constexpr double SameGameMs = 5000;

// Measurements of one quantity. Mean, Min, Max and Median need at least one value, so callers test
// Empty, or return early, before they ask.
struct Stats {
    std::vector<double> Values;
    void Add(double v) { Values.push_back(v); }
    bool Empty() const { return Values.empty(); }
    double Mean() const {
        double sum = 0;
        for (double v : Values) sum += v;
        return sum / static_cast<double>(Values.size());
    }
    double Min() const { return *std::min_element(Values.begin(), Values.end()); }
    double Max() const { return *std::max_element(Values.begin(), Values.end()); }
    // Sorts a copy, so Values keeps its order. With an even count it takes the upper of the two
    // middle values: 1, 2, 3, 4 gives 3.
    double Median() const {
        std::vector<double> v = Values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Holds one recording's tones, with flags and index lists that say which of them are explained.
// These are never cleared, so a Reader serves for one Report.
class Reader {
public:
    // The flag vectors take their size from tones_, already filled because it is declared before
    // them. At 48000 Hz and scale 1 a sample lasts about 0.0208 ms; a scale of 2 halves that.
    Reader(std::vector<TrackedTone> tones, int sampleRate, double scale)
        : tones_(std::move(tones)), msPerSample_(1000.0 / sampleRate / scale), fanfare_(tones_.size(), false), tune_(tones_.size(), false) {}

    void Report() {
        std::printf("%-44s %zu\n", "tones found", tones_.size());
        FindFanfares();
        ReportTune();
        ReportFanfares();
        ReportClicks();
        ReportOthers();
    }

private:
    double Ms(double samples) const { return samples * msPerSample_; }
    double Length(std::size_t i) const { return Ms(tones_[i].End - tones_[i].Start); }
    // Compares against the pitch SpeakerHz gives for the asked frequency, within 3 %, which keeps
    // 500 and 600 Hz well apart. An index past the last tone is simply no match.
    bool Is(std::size_t i, double hz) const { return i < tones_.size() && tones_[i].Hz > 0 && std::abs(tones_[i].Hz / SpeakerHz(hz) - 1) < 0.03; }

    // Five short notes and a long one, without gaps; the first may have run
    // on from the tune's last note when that was the same pitch.
    void FindFanfares() {
        // The sum stands on the left so that a recording with fewer tones than the fanfare has
        // notes does not wrap an unsigned subtraction.
        for (std::size_t i = 0; i + FanfareNotes.size() <= tones_.size(); ++i) {
            bool match = true;
            for (std::size_t k = 0; k < FanfareNotes.size() && match; ++k) {
                match = Is(i + k, FanfareNotes[k].Hz) && (k == 0 || !tones_[i + k].FromSilence);
                // A 90 ms note passes between about 58.5 and 121.5 ms. The first note is matched
                // by pitch alone.
                if (match && k > 0) match = std::abs(Length(i + k) / FanfareNotes[k].Ms - 1) < 0.35;
            }
            if (!match) continue;
            for (std::size_t k = 0; k < FanfareNotes.size(); ++k) fanfare_[i + k] = true;
            fanfareStarts_.push_back(i);
            // With the loop's own increment the search goes on after the last note, so two
            // fanfares never share a tone.
            i += FanfareNotes.size() - 1;
        }
    }

    void ReportTune() {
        // Indexed by entry number from 1, like the tune tables; slot 0 stays empty.
        std::array<Stats, TuneEntries + 1> entries;
        std::vector<double> passList;
        int runs = 0;
        for (std::size_t i = 0; i < tones_.size(); ++i) {
            // A title wait is recognised by entry 1 starting out of silence at nearly its full
            // length. Later passes of the same wait are consumed by FollowTune, so they do not
            // count as new runs.
            if (fanfare_[i] || !tones_[i].FromSilence || !Is(i, TuneNotes[1])) continue;
            if (std::abs(Length(i) / ((TuneLengths[1] + 1) * TickMs) - 1) > 0.3) continue;
            ++runs;
            // Resumes after the last tone the run used. FollowTune returns at least i, so the loop
            // always moves forward.
            i = FollowTune(i, entries, passList);
        }
        std::printf("\n-- title tune (entry length nominal: (TuneLengths + 1) x %.0f ms)\n", TickMs);
        std::printf("%-44s %d\n", "title waits with the tune", runs);
        if (runs == 0) return;
        std::printf("%5s %6s %8s %9s %5s %9s %9s %9s\n", "entry", "Hz", "nominal", "measured", "n", "error", "min", "max");
        double nominalSum = 0, measuredSum = 0, worst = 0;
        int count = 0;
        for (int e = 1; e <= TuneEntries; ++e) {
            const Stats& s = entries[static_cast<std::size_t>(e)];
            const double nominal = (TuneLengths[static_cast<std::size_t>(e)] + 1) * TickMs;
            if (s.Empty()) {
                std::printf("%5d %6u %8.0f %9s\n", e, TuneNotes[static_cast<std::size_t>(e)], nominal, "-");
                continue;
            }
            const double error = (s.Mean() / nominal - 1) * 100;
            worst = std::max(worst, std::abs(error));
            for (double v : s.Values) {
                // Adding up nominal and measured times separately weighs each play by its length,
                // where averaging the percentages would let short entries count as much as long
                // ones.
                nominalSum += nominal;
                measuredSum += v;
                ++count;
            }
            std::printf("%5d %6u %8.0f %9.3f %5zu %8.3f%% %9.3f %9.3f\n", e, TuneNotes[static_cast<std::size_t>(e)],
                        nominal, s.Mean(), s.Values.size(), error, s.Min(), s.Max());
        }
        std::printf("%-44s %d\n", "complete entries measured", count);
        if (count > 0) {
            std::printf("%-44s %+.3f %%\n", "all entries: measured / nominal - 1", (measuredSum / nominalSum - 1) * 100);
            std::printf("%-44s %.3f %%\n", "worst entry (mean over its plays)", worst);
        }
        for (const Anomaly& a : anomalies_) {
            std::printf("  entry %d at %.3f s lasted %.3f ms instead of %.0f: left out above, kept in its pass\n", a.Entry,
                        a.AtMs / 1000, a.LengthMs, a.NominalMs);
        }
        const double passNominal = 440 * TickMs;
        std::printf("%-44s %.0f ms\n", "one pass, nominal (440 ticks)", passNominal);
        for (std::size_t p = 0; p < passList.size(); ++p) {
            std::printf("  full pass %zu: %10.3f ms  error %+.3f %%\n", p + 1, passList[p], (passList[p] / passNominal - 1) * 100);
        }
        if (passList.empty()) std::printf("  no full pass recorded\n");
    }

    // Follows the tune from entry 1 at tone i; returns the last tone used.
    std::size_t FollowTune(std::size_t i, std::array<Stats, TuneEntries + 1>& entries, std::vector<double>& passList) {
        int entry = 1;
        double entryStart = Ms(tones_[i].Start);
        double passStart = entryStart;
        std::size_t at = i;  // the tone of the current note entry, or the one before the current rest
        for (;;) {
            // Entries run from 1 to 40 and wrap: 39 leads to 40, and 40 leads back to 1.
            const int next = entry % TuneEntries + 1;
            const unsigned nextHz = TuneNotes[static_cast<std::size_t>(next)];
            const bool rest = TuneNotes[static_cast<std::size_t>(entry)] == 0;
            std::optional<std::size_t> nextTone;
            double nextStart = 0;
            if (nextHz == 0) {
                // A rest follows: this note must end in silence.
                if (rest || !tones_[at].ToSilence) break;
                // A rest has no tone of its own. It starts where the note ends, and the index
                // stays on that note so that the tone after it is still the next one to try.
                nextStart = Ms(tones_[at].End);
                nextTone = at;
            } else {
                const std::size_t n = at + 1;
                if (n >= tones_.size() || fanfare_[n] || !Is(n, nextHz)) break;
                // After a rest the next note must rise out of silence, and after a note it must
                // not. A mismatch means the recording has left the tune here.
                if (rest != tones_[n].FromSilence) break;
                if (!rest && tones_[at].ToSilence) break;
                nextStart = Ms(tones_[n].Start);
                nextTone = n;
            }
            // An entry lasts from its own start to the start of the next, so a rest is measured
            // too. With a table length of 3 the nominal is (3 + 1) x 32 = 128 ms, and anything
            // from about 90 to 166 ms is accepted.
            const double length = nextStart - entryStart;
            const double nominal = (TuneLengths[static_cast<std::size_t>(entry)] + 1) * TickMs;
            // The notes came in the right order, but one of them far too
            // long or short: a jump in the recording's timeline.
            if (std::abs(length / nominal - 1) > 0.3) {
                anomalies_.push_back({entry, entryStart, length, nominal});
            } else {
                entries[static_cast<std::size_t>(entry)].Add(length);
            }
            // During a rest the index still points at the note before, which was marked when that
            // note was completed.
            if (!rest) tune_[at] = true;
            if (next == 1) {
                // A pass runs from one start of entry 1 to the next, so it includes entries set
                // aside as anomalies.
                passList.push_back(nextStart - passStart);
                passStart = nextStart;
            }
            entry = next;
            entryStart = nextStart;
            at = *nextTone;
        }
        // The entry sounding when a key ended the title wait.
        if (TuneNotes[static_cast<std::size_t>(entry)] != 0 && !tune_[at]) {
            // Every way out of the loop leads here. The note is marked as part of the tune, so it
            // is not listed as an unknown tone, but its length is not measured.
            tune_[at] = true;
            ++cutNotes_;
        }
        return at;
    }

    void ReportFanfares() {
        std::printf("\n-- start fanfare (nominal 90 ms x 5, then 450 ms; 900 ms in all)\n");
        std::printf("%-44s %zu\n", "fanfares found", fanfareStarts_.size());
        // One slot for each fanfare note; the array must be at least as long as FanfareNotes.
        std::array<Stats, 6> notes;
        Stats totals;
        for (std::size_t f = 0; f < fanfareStarts_.size(); ++f) {
            const std::size_t i = fanfareStarts_[f];
            // The first note is measurable unless it ran on from a tune note
            // of the same pitch.
            const bool firstClean = Length(i) < FanfareNotes[0].Ms * 1.35;
            std::printf("  fanfare %zu:", f + 1);
            for (std::size_t k = 0; k < FanfareNotes.size(); ++k) {
                // A first note of 121.5 ms or more has no start of its own to measure from, so
                // both its length and the fanfare's total are left out, while the other notes
                // still count.
                if (k == 0 && !firstClean) {
                    std::printf("  (ran on)");
                    continue;
                }
                notes[k].Add(Length(i + k));
                std::printf(" %9.3f", Length(i + k));
            }
            if (firstClean) {
                // From the start of the first note to the end of the sixth, so the total would
                // also show time lost between notes.
                const double total = Ms(tones_[i + 5].End - tones_[i].Start);
                totals.Add(total);
                std::printf("  = %.3f ms", total);
            }
            std::printf("  (at %.1f s)\n", Ms(tones_[i].Start) / 1000);
        }
        for (std::size_t k = 0; k < FanfareNotes.size(); ++k) {
            // The first note has no values when it ran on in every fanfare, and a mean over none
            // would divide by zero.
            if (notes[k].Empty()) continue;
            std::printf("  note %zu (%4.0f Hz, %3.0f ms): mean %8.3f  min %8.3f  max %8.3f  error %+.3f %%\n", k + 1,
                        static_cast<double>(FanfareNotes[k].Hz), static_cast<double>(FanfareNotes[k].Ms), notes[k].Mean(), notes[k].Min(), notes[k].Max(),
                        (notes[k].Mean() / FanfareNotes[k].Ms - 1) * 100);
        }
        if (!totals.Empty()) {
            std::printf("  whole fanfare: mean %.3f ms, error %+.3f %%\n", totals.Mean(), (totals.Mean() / 900 - 1) * 100);
        }
    }

    void ReportClicks() {
        std::printf("\n-- bounce clicks in play (nominal 500 Hz 3 ms, then 600 Hz until the next paddle step, 3 ms)\n");
        Stats low, high;
        std::vector<double> onsets;
        for (std::size_t i = 0; i + 1 < tones_.size(); ++i) {
            if (!(Is(i, ClickLowHz) && tones_[i].FromSilence && Is(i + 1, ClickHighHz) && !tones_[i + 1].FromSilence)) continue;
            low.Add(Length(i));
            high.Add(Length(i + 1));
            onsets.push_back(Ms(tones_[i].Start));
            // Two indices go in for each click, so click k starts at clicks_[2 * k]. The gap check
            // below needs this: clicks at tones 10 and 12 differ by 2 and are neighbours, while a
            // larger difference means another tone came between.
            clicks_.push_back(i);
            clicks_.push_back(i + 1);
            ++i;
        }
        std::printf("%-44s %zu\n", "clicks found", onsets.size());
        if (onsets.empty()) return;
        std::printf("  500 Hz part: median %.3f  min %.3f  max %.3f ms (nominal %.0f)\n", low.Median(), low.Min(), low.Max(), ClickPartMs);
        std::printf("  600 Hz part: median %.3f  min %.3f  max %.3f ms (nominal %.0f)\n", high.Median(), high.Min(), high.Max(), ClickPartMs);
        // From one click to the next: n steps of 12 ms and the first click's
        // extra 6. Short gaps first, so that the pace found so far tells the
        // number of steps in the long ones even when the timeline runs a
        // little fast or slow.
        std::vector<double> gaps;
        for (std::size_t k = 1; k < onsets.size(); ++k) {
            const double gap = onsets[k] - onsets[k - 1];
            // Only gaps of play alone: no title or fanfare in between.
            if (gap > SameGameMs || clicks_[2 * k] != clicks_[2 * k - 2] + 2) continue;
            gaps.push_back(gap);
        }
        if (gaps.empty()) return;
        std::sort(gaps.begin(), gaps.end());
        double pace = 1, num = 0, den = 0;
        std::vector<double> nominals;
        for (double gap : gaps) {
            // A gap of 78 ms at pace 1 gives (78 - 6) / 12 = 6 steps. In a recording 1 % slow, 250
            // steps take 3036.06 ms: at pace 1 that would round to 253 steps, but with the pace
            // already at 1.01 it gives 250. At least one step is assumed, so the nominal is never
            // below 18 ms.
            const double steps = std::max(1.0, std::round((gap / pace - 2 * ClickPartMs) / StepMs));
            const double nominal = steps * StepMs + 2 * ClickPartMs;
            nominals.push_back(nominal);
            num += gap * nominal;
            den += nominal * nominal;
            // The least squares slope of a line through the origin over the gaps so far, updated
            // before the next, longer gap is read.
            pace = num / den;
        }
        Stats residuals, jitter;
        for (std::size_t k = 0; k < gaps.size(); ++k) {
            residuals.Add(gaps[k] - nominals[k]);
            // Uses the final pace, so a steady speed difference drops out and only the unevenness
            // of single gaps remains; the residuals above keep both.
            jitter.Add(gaps[k] - nominals[k] * pace);
        }
        std::printf("  click to click (nothing else between): %zu gaps, %.0f..%.0f ms; nominal n x %.0f + %.0f ms\n", gaps.size(),
                    gaps.front(), gaps.back(), StepMs, 2 * ClickPartMs);
        std::printf("  pace of play from the gaps (least squares): %+.3f %% against the delays\n", (pace - 1) * 100);
        std::printf("  gap - nominal:          median %+.3f  min %+.3f  max %+.3f ms\n", residuals.Median(), residuals.Min(), residuals.Max());
        std::printf("  gap - nominal x pace:   median %+.3f  min %+.3f  max %+.3f ms\n", jitter.Median(), jitter.Min(), jitter.Max());
    }

    void ReportOthers() {
        std::vector<bool> used(tones_.size(), false);
        // Works on a vector of its own, merging the three kinds of marks, because clicks are kept
        // as indices and the others as flags.
        for (std::size_t i : clicks_) used[i] = true;
        for (std::size_t i = 0; i < tones_.size(); ++i) used[i] = used[i] || fanfare_[i] || tune_[i];
        int others = 0;
        for (std::size_t i = 0; i < tones_.size(); ++i) {
            if (used[i]) continue;
            // Only the first eight are printed, to keep the report short, but all are counted.
            if (others < 8) {
                std::printf("  other tone at %.3f s: %.1f Hz for %.3f ms\n", Ms(tones_[i].Start) / 1000, tones_[i].Hz, Length(i));
            }
            ++others;
        }
        std::printf("\n%-44s %d\n", "tune notes cut short by a key", cutNotes_);
        std::printf("%-44s %d\n", "tones that are none of the above", others);
    }

    std::vector<TrackedTone> tones_;
    double msPerSample_;
    std::vector<bool> fanfare_;
    std::vector<bool> tune_;
    // A tune entry in the right order but more than 30 % off its nominal length. AtMs is where it
    // started, counted from the beginning of the recording.
    struct Anomaly {
        int Entry;
        double AtMs, LengthMs, NominalMs;
    };
    std::vector<Anomaly> anomalies_;
    int cutNotes_ = 0;
    std::vector<std::size_t> fanfareStarts_;
    std::vector<std::size_t> clicks_;
};

}  // namespace

void ReportGameSounds(const std::vector<std::int16_t>& samples, int sampleRate, double scale) {
    std::vector<double> known;
    for (int e = 1; e <= TuneEntries; ++e) {
        const unsigned hz = TuneNotes[static_cast<std::size_t>(e)];
        // A frequency of 0 in the table is a rest and gives no pitch to look for.
        if (hz != 0) known.push_back(SpeakerHz(hz));
    }
    for (const FanfareNote& note : FanfareNotes) known.push_back(SpeakerHz(note.Hz));
    known.push_back(SpeakerHz(ClickLowHz));
    known.push_back(SpeakerHz(ClickHighHz));
    std::sort(known.begin(), known.end());
    // The same pitch can come from several entries or from both tune and fanfare. Unique removes
    // only equal neighbours, which is why the list is sorted first.
    known.erase(std::unique(known.begin(), known.end()), known.end());

    // This length is at the nominal rate; the scale applies only to the durations that the Reader
    // reports.
    std::printf("%-44s %zu = %.3f s at %d Hz\n", "samples", samples.size(),
                static_cast<double>(samples.size()) / sampleRate, sampleRate);
    if (scale != 1) std::printf("%-44s %.6f (durations divided by it)\n", "read back at real time: scale", scale);
    Reader(TrackTones(samples, sampleRate, known), sampleRate, scale).Report();
}
