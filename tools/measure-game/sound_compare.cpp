// SPDX-License-Identifier: MIT
#include "tools/measure-game/sound_compare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "game/sound/tunes.h"
#include "tools/measure-game/tone_track.h"

namespace {

// A note: where it starts and ends, in ms, and its pitch.
struct Note {
    double Start = 0;
    double End = 0;
    double Hz = 0;
    // False when the note takes over directly from another pitch; the tests for titles, fanfares,
    // dropouts and rests rely on this flag, some of them together with ToSilence.
    bool FromSilence = false;
    bool ToSilence = false;
    double Length() const { return End - Start; }
};

// The title tune's first entry lasts this many ticks of 32 ms.
double TuneFirstMs() { return (TuneLengths[1] + 1) * 32.0; }
constexpr double ClickHz = 500;
// A title starts afresh after at least this much silence.
constexpr double TitleGapMs = 1000;
// Silence shorter than this inside one note of the log is a dropout; the
// game's rests are longer.
constexpr double DropoutMs = 100;

// A pitch of 0 matches nothing, which also keeps the division defined. The 3% is relative to b:
// 500 against 514 Hz matches (2.7% off), 500 against 520 Hz does not (3.8% off).
bool SamePitch(double a, double b) { return a > 0 && b > 0 && std::abs(a / b - 1) < 0.03; }
// The bound is exclusive and relative to the nominal value, which must not be zero: with a share
// of 0.35, a nominal 100 accepts values between 65 and 135.
bool About(double value, double nominal, double share) { return std::abs(value / nominal - 1) < share; }

// Each entry is a moment and the frequency that begins there, 0 for silence, so a note ends where
// the next change begins. "0 440 200 0 264 500 300 0" gives a note from 0 to 200 ms and one from
// 264 to 300 ms, both with silence on either side. Reading stops at the first text that is not a
// number.
std::vector<Note> NotesOfLog(const std::string& log) {
    std::vector<std::pair<double, double>> changes;
    std::istringstream in(log);
    double ms = 0, hz = 0;
    while (in >> ms >> hz) {
        // A repeated frequency is no change: keeping only its first entry lets the note run on to
        // the next different one.
        if (!changes.empty() && changes.back().second == hz) continue;
        changes.emplace_back(ms, hz);
    }
    std::vector<Note> notes;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].second == 0) continue;
        const double end = i + 1 < changes.size() ? changes[i + 1].first : changes[i].first;
        // Replaced in the same millisecond, or still sounding at the end of the log.
        if (end <= changes[i].first) continue;
        // The logged frequency is replaced by the one the timer's whole-number divisor gives, so
        // that it can be held against a measured pitch.
        notes.push_back({changes[i].first, end, SpeakerHz(changes[i].second), i == 0 || changes[i - 1].second == 0,
                         i + 1 < changes.size() && changes[i + 1].second == 0});
    }
    return notes;
}

// The tracker is told which pitches to expect, and they come from the log, so the log has to be
// parsed first. Positions come back in samples and are scaled to ms: at 48000 samples a second,
// sample 24000 becomes 500 ms. Hz stays the measured value, so pitches have to be compared with
// SamePitch, not for equality.
std::vector<Note> NotesOfRecording(const std::vector<std::int16_t>& samples, int rate, const std::vector<Note>& log) {
    std::set<double> pitches;
    for (const Note& n : log) pitches.insert(n.Hz);
    const std::vector<double> known(pitches.begin(), pitches.end());
    std::vector<Note> notes;
    const double msPerSample = 1000.0 / rate;
    for (const TrackedTone& t : TrackTones(samples, rate, known)) {
        notes.push_back({t.Start * msPerSample, t.End * msPerSample, t.Hz, t.FromSilence, t.ToSilence});
    }
    return notes;
}

// The first note is tested for pitch only, because it may have merged with a tune note before it
// and so have another length. Each later note must follow without silence and last within 35% of
// its nominal time. Too few notes left after i means no fanfare, which keeps the indexing in
// range.
bool FanfareAt(const std::vector<Note>& n, std::size_t i) {
    if (i + FanfareNotes.size() > n.size()) return false;
    for (std::size_t k = 0; k < FanfareNotes.size(); ++k) {
        if (!SamePitch(n[i + k].Hz, SpeakerHz(FanfareNotes[k].Hz))) return false;
        if (k > 0 && (n[i + k].FromSilence || !About(n[i + k].Length(), FanfareNotes[k].Ms, 0.35))) return false;
    }
    return true;
}

struct Piece {
    bool Game = false;  // from a fanfare; otherwise a title
    // Index into the note list the pieces were cut from; the piece covers First to First + Count -
    // 1.
    std::size_t First = 0;
    std::size_t Count = 0;
};

// Pieces cover the list without gaps: a note that starts nothing is added to the current piece.
// The very first note opens a piece whatever it is, and that piece counts as a title unless a
// fanfare begins there.
std::vector<Piece> Pieces(const std::vector<Note>& n) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const bool fanfare = FanfareAt(n, i);
        const bool title = SamePitch(n[i].Hz, SpeakerHz(TuneNotes[1])) && n[i].FromSilence &&
                           About(n[i].Length(), TuneFirstMs(), 0.3) &&
                           (i == 0 || n[i].Start - n[i - 1].End >= TitleGapMs);
        if (fanfare || title || pieces.empty()) pieces.push_back({fanfare, i, 0});
        ++pieces.back().Count;
        if (fanfare) {
            // The fanfare's remaining notes are taken in one step, so that none of them is tested
            // as a start. With a fanfare of four notes at i = 10, Count becomes 4 and i becomes
            // 13, and the loop goes on at 14.
            pieces.back().Count += FanfareNotes.size() - 1;
            i += FanfareNotes.size() - 1;
        }
    }
    return pieces;
}

// Sorts its own copy, so the caller's order is kept. An even count gives the upper of the two
// middle values (1, 2, 3, 4 gives 3); an empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

SoundComparison CompareSounds(const std::vector<std::int16_t>& samples, int sampleRate, const std::string& log,
                              const CompareOptions& options) {
    const double toleranceMs = options.ToleranceMs;
    const bool verbose = options.Verbose;
    SoundComparison result;
    const std::vector<Note> expected = NotesOfLog(log);
    // Not const, since dropouts are joined in place below. That must be finished before pieces are
    // cut and pointers to these notes are stored, because erasing shifts the elements.
    std::vector<Note> heard = NotesOfRecording(samples, sampleRate, expected);

    // A note of the log heard as two of the same pitch with a short silence
    // between: the server ran dry inside it. Counted, and taken as one.
    for (std::size_t i = 0; i + 1 < heard.size();) {
        const double gap = heard[i + 1].Start - heard[i].End;
        const bool split = SamePitch(heard[i].Hz, heard[i + 1].Hz) && heard[i].ToSilence && heard[i + 1].FromSilence;
        if (split && gap < DropoutMs) {
            // Two notes of one pitch may also be separate in the log, so joining needs a log note
            // of that pitch longer than the first part plus the gap: 200 ms heard and 20 ms of
            // silence need one above 220 ms. The whole log is searched, as notes are not paired
            // yet.
            const bool inLog = std::any_of(expected.begin(), expected.end(), [&](const Note& n) {
                return SamePitch(n.Hz, heard[i].Hz) && n.Length() > heard[i].Length() + gap;
            });
            if (inLog) {
                std::printf("dropout: %.1f ms of silence inside the %.0f Hz note at %.3f s\n", gap, heard[i].Hz,
                            heard[i].Start / 1000);
                ++result.Dropouts;
                heard[i].End = heard[i + 1].End;
                heard[i].ToSilence = heard[i + 1].ToSilence;
                heard.erase(heard.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                // The index stays put, so the joined note is tested against its new neighbour and
                // a note broken twice counts as two dropouts.
                continue;
            }
        }
        ++i;
    }

    const std::vector<Piece> want = Pieces(expected);
    const std::vector<Piece> got = Pieces(heard);
    std::printf("notes: %zu in the log, %zu recorded; pieces: %zu in the log, %zu recorded\n", expected.size(),
                heard.size(), want.size(), got.size());
    // True to begin with when both sides have pieces; the checks below can only clear it.
    result.Matched = !want.empty() && !got.empty();
    if (!want.empty() && !got.empty() && !want[0].Game) {
        const Note& e = expected[want[0].First];
        const Note& h = heard[got[0].First];
        result.FirstNoteMs = h.Length();
        result.FirstNoteLogMs = e.Length();
        std::printf("first note: %.0f Hz for %.2f ms (log: %.0f Hz for %.1f ms, error %+.2f ms)\n", h.Hz, h.Length(),
                    e.Hz, e.Length(), h.Length() - e.Length());
    }

    // The notes of each piece to compare: the log's and the recording's.
    struct Match {
        bool Game = false;
        std::vector<std::pair<const Note*, const Note*>> Notes;
    };
    std::vector<Match> matches;
    for (std::size_t p = 0; p < std::min(want.size(), got.size()); ++p) {
        const Piece& w = want[p];
        const Piece& g = got[p];
        // Once the kinds differ, later pairs would be out of step too, so pairing ends here. The
        // pieces matched so far are still measured.
        if (w.Game != g.Game) {
            std::printf("piece %zu: a %s in the log, a %s in the recording\n", p + 1, w.Game ? "game" : "title",
                        g.Game ? "game" : "title");
            result.Matched = false;
            break;
        }
        const bool last = p + 1 == want.size() || p + 1 == got.size();
        std::size_t count = std::min(w.Count, g.Count);
        // A title's last note ends with the key; the last piece of either
        // may end anywhere.
        const bool cutByKey = !w.Game;
        // One side may stop earlier in the last pair, cutting its final note short. With 40 notes
        // against 35, the first 35 are common and the 35th is dropped, leaving 34. One note is
        // dropped even when both reasons apply.
        const bool cutByEnd = last && w.Count != g.Count;
        if ((cutByKey || cutByEnd) && count > 0) --count;
        Match match{w.Game, {}};
        for (std::size_t k = 0; k < count; ++k) {
            const Note& e = expected[w.First + k];
            const Note& h = heard[g.First + k];
            if (!SamePitch(e.Hz, h.Hz)) {
                std::printf("piece %zu note %zu: %.0f Hz in the log, %.0f Hz recorded at %.3f s: "
                            "the notes differ from here on\n",
                            p + 1, k + 1, e.Hz, h.Hz, h.Start / 1000);
                result.Matched = false;
                // Leaves only the inner loop: the notes paired before the difference are kept and
                // still timed.
                break;
            }
            // The fanfare's first note runs on from a tune note of its pitch.
            const bool ranOn = !About(e.Length(), FanfareNotes[0].Ms, 0.35) || !About(h.Length(), FanfareNotes[0].Ms, 0.35);
            // Only the timing of this note is left out; its pitch has been checked above.
            if (w.Game && k == 0 && ranOn) continue;
            match.Notes.emplace_back(&e, &h);
        }
        // The log's games, played out to the end, are all there.
        if (w.Game && !last && g.Count < w.Count) {
            std::printf("piece %zu: %zu notes in the log's game, %zu recorded\n", p + 1, w.Count, g.Count);
            result.Matched = false;
        }
        // Added even after a mismatch of notes, so that matches[p] still belongs to want[p] and
        // the piece numbers printed later agree with those above.
        matches.push_back(std::move(match));
    }

    // The recording's clock (the sink's) may run a little fast or slow
    // against the log's: the places lie on lines of one slope, the pace, one
    // line for each piece. The slope is the median of those between pairs
    // of notes a second or more apart in a piece, so that notes out of
    // place do not tilt it.
    std::vector<double> slopes;
    for (const Match& m : matches) {
        const std::size_t n = m.Notes.size();
        // Long pieces: the pairs half the piece apart are plenty.
        const std::size_t stride = n > 400 ? n / 2 : 1;
        for (std::size_t a = 0; a < n; ++a) {
            // With 1000 notes only the 500 pairs lying 500 apart are used; with 400 or fewer, each
            // note is paired with all later ones.
            for (std::size_t b = a + stride; b < n && b <= a + (n > 400 ? stride : n); ++b) {
                const double de = m.Notes[b].first->Start - m.Notes[a].first->Start;
                // Over short distances small errors in the starts would swamp the slope: 5 ms is
                // 5% of 100 ms but 0.5% of 1000 ms.
                if (de >= 1000) slopes.push_back((m.Notes[b].second->Start - m.Notes[a].second->Start) / de);
            }
        }
    }
    // Without a pair far enough apart the clocks are taken to run alike, a pace of 0%. A slope of
    // 1.0005 gives +0.05%.
    const double slope = slopes.empty() ? 1 : Median(slopes);
    result.PacePercent = (slope - 1) * 100;

    std::vector<double> sessionOffsets;
    for (const Match& m : matches) {
        for (const auto& [e, h] : m.Notes) sessionOffsets.push_back(h->Start - slope * e->Start);
    }
    // The median runs over notes, not pieces, so a long piece weighs more than a short one.
    const double sessionOffset = Median(sessionOffsets);
    if (options.OneOffset) std::printf("one offset for the whole recording: %+.1f ms from the log\n", sessionOffset);
    for (std::size_t p = 0; p < matches.size(); ++p) {
        const Match& m = matches[p];
        std::vector<double> offsets;
        for (const auto& [e, h] : m.Notes) offsets.push_back(h->Start - slope * e->Start);
        // With its own offset a piece may lie anywhere against the log. With the shared one, a
        // piece that is 20 ms late as a whole shows about 20 ms on each of its notes.
        const double offset = options.OneOffset ? sessionOffset : Median(offsets);
        if (verbose) {
            std::printf("piece %zu, a %s: %zu notes compared, the recording %+.1f ms from the log\n", p + 1,
                        m.Game ? "game" : "title", m.Notes.size(), offset);
            std::printf("  %4s %6s %10s %10s %8s %8s %8s %8s\n", "note", "Hz", "log at", "heard at", "start", "log len",
                        "heard", "length");
        }
        for (std::size_t k = 0; k < m.Notes.size(); ++k) {
            const Note& e = *m.Notes[k].first;
            const Note& h = *m.Notes[k].second;
            // With a slope of 1.0005 and an offset of 120 ms, a note logged at 10000 ms belongs at
            // 10125 ms; heard at 10130 ms, it is 5 ms late.
            const double start = h.Start - slope * e.Start - offset;
            // Lengths are compared without the slope, which matters little for short notes: a pace
            // of 0.1% changes 300 ms by 0.3 ms.
            const double length = h.Length() - e.Length();
            const bool bad = std::abs(start) > toleranceMs || std::abs(length) > toleranceMs;
            ++result.Compared;
            if (bad) ++result.OutOfTolerance;
            result.WorstStartMs = std::max(result.WorstStartMs, std::abs(start));
            result.WorstLengthMs = std::max(result.WorstLengthMs, std::abs(length));
            // The rest before this note, after the one compared before it.
            if (k > 0 && e.FromSilence && m.Notes[k - 1].first->ToSilence) {
                const Note& ep = *m.Notes[k - 1].first;
                const Note& hp = *m.Notes[k - 1].second;
                // Only the log has to show a rest here. If the recording runs straight on, its
                // rest is 0, and a logged rest of 64 ms gives an error of -64 ms.
                const double rest = (h.Start - hp.End) - (e.Start - ep.End);
                const bool badRest = std::abs(rest) > toleranceMs;
                ++result.Rests;
                if (badRest) ++result.RestsOutOfTolerance;
                result.WorstRestMs = std::max(result.WorstRestMs, std::abs(rest));
                if (verbose || badRest) {
                    std::printf("  %4s rest before it, heard at %.1f: %.1f ms in the log, %.2f ms heard (%+.2f)%s\n",
                                (std::to_string(p + 1) + "." + std::to_string(k + 1)).c_str(), hp.End,
                                e.Start - ep.End, h.Start - hp.End, rest, badRest ? "  <-- out of tolerance" : "");
                }
            }
            if (m.Game && SamePitch(e.Hz, SpeakerHz(ClickHz))) {
                ++result.Clicks;
                // A click counts as in place by its start alone; a wrong length shows only among
                // the notes out of tolerance.
                if (std::abs(start) <= toleranceMs) ++result.ClicksInPlace;
            }
            if (verbose || bad) {
                std::printf("  %4s %6.0f %10.1f %10.1f %+8.2f %8.1f %8.2f %+8.2f%s\n",
                            (std::to_string(p + 1) + "." + std::to_string(k + 1)).c_str(), e.Hz, e.Start, h.Start,
                            start, e.Length(), h.Length(), length, bad ? "  <-- out of tolerance" : "");
            }
        }
    }
    std::printf("pace against the log: %+.4f %%\n", result.PacePercent);
    std::printf("worst start against its place: %.2f ms; worst length error: %.2f ms (tolerance %.1f ms)\n",
                result.WorstStartMs, result.WorstLengthMs, toleranceMs);
    std::printf("rests compared: %d, out of tolerance: %d, worst rest error: %.2f ms\n", result.Rests,
                result.RestsOutOfTolerance, result.WorstRestMs);
    std::printf("clicks at their steps: %d of %d\n", result.ClicksInPlace, result.Clicks);
    std::printf("notes compared: %d, out of tolerance: %d, dropouts: %d\n", result.Compared, result.OutOfTolerance,
                result.Dropouts);
    // The click counts and the worst values are for information: Passed does not look at them.
    std::printf("verdict: %s\n", result.Passed() ? "pass" : "FAIL");
    return result;
}
