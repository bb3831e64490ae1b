// SPDX-License-Identifier: MIT
// The speaker's tone changes through a sound card that asks for its blocks
// the way real sound servers do: at a steady pace, in bursts, late, after a
// long silence at the start, drifting, losing time, suspended. Each card is
// a model: when it asks for each block, and when each sample it was given
// comes out of the loudspeaker. What came out is read back from the samples
// and set against the score the game played.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/speaker_stream.h"

namespace {

using Nanos = SpeakerStream::Nanos;

// The window's own block.
constexpr int Block = SpeakerOutput::BlockFor("pulseaudio", false);
constexpr std::int64_t Ms = 1'000'000;
constexpr double Rate = SpeakerSampleRate;
constexpr std::int64_t BlockNs = static_cast<std::int64_t>(Block * 1e9 / Rate);

std::int64_t SampleNs(std::int64_t samples) { return std::llround(static_cast<double>(samples) * 1e9 / Rate); }

// An audible tone, one the synthesiser cannot draw (far above hearing, but
// the speaker is on), and silence. Notes tied to each other are written as
// audible and inaudible tones taking turns, so that every start and end can
// be read off the samples exactly while the speaker never falls silent.
constexpr std::uint16_t Audible = 1193;   // 1000 Hz
constexpr std::uint16_t Inaudible = 1;
constexpr std::uint16_t Off = 0;

struct Change {
    std::int64_t AtNs;
    std::uint16_t Divisor;
};

struct Note {
    std::int64_t StartNs;
    std::int64_t EndNs;
};

struct Score {
    std::vector<Change> Changes;
    std::vector<Note> Heard;  // the audible tones, in order

    void Play(std::uint16_t divisor, std::int64_t ms) {
        const std::int64_t start = end;
        end += ms * Ms;
        Changes.push_back({start, divisor});
        if (divisor == Audible) Heard.push_back({start, end});
    }
    std::int64_t end = 0;
};

// Like the title tune: 32 tied entries of 6, 11 and 16 ticks of 32 ms, then
// a closing phrase with rests; then a game's clicks, 3 ms each, seconds
// apart; again and again from `startMs` for about `seconds`.
Score TuneAndClicks(std::int64_t startMs, int seconds) {
    Score score;
    score.end = startMs * Ms;
    static const int Ticks[8] = {11, 11, 11, 6, 16, 11, 11, 11};
    while (score.end < (startMs + seconds * 1000) * Ms) {
        for (int entry = 0; entry < 32; ++entry) {
            score.Play(entry % 2 == 0 ? Audible : Inaudible, Ticks[entry % 8] * 32);
        }
        for (int entry = 0; entry < 4; ++entry) {
            score.Play(Audible, (entry % 2 == 0 ? 6 : 16) * 32);
            score.Play(Off, 11 * 32);
        }
        for (int click = 0; click < 6; ++click) {
            score.Play(Audible, 3);
            score.Play(Inaudible, 3);
            score.Play(Off, click % 2 == 0 ? 48 : 2300);
        }
    }
    return score;
}

// A sound card: when it asks for block k, and when sample P is heard.
struct Card {
    std::function<std::int64_t(std::int64_t block)> AsksAt;
    std::function<std::int64_t(std::int64_t sample)> HeardAt;
};

// Asks for each block `bufferNs` before its first sample is heard.
Card SteadyCard(std::int64_t startNs, std::int64_t bufferNs) {
    return {[=](std::int64_t k) { return startNs + k * BlockNs; },
            [=](std::int64_t p) { return startNs + bufferNs + SampleNs(p); }};
}

// A server that runs in periods of `quantum` samples and asks, at the start
// of each period, for as many of our blocks as the next period needs.
Card QuantumCard(std::int64_t startNs, int quantum) {
    return {[=](std::int64_t k) {
                const std::int64_t period = (k * Block) / quantum;
                return startNs + SampleNs(period * quantum);
            },
            [=](std::int64_t p) { return startNs + SampleNs(quantum) + SampleNs(p); }};
}

struct Output {
    std::vector<std::int16_t> Samples;
    bool RanDry = false;  // as the stream saw the card at the end
    std::int64_t LastSoundedNs = 0;
};

// Runs the score through the stream and the card: each change is handed
// over `lagNs` after its stamp, each block is filled when the card asks.
Output Play(const Score& score, const Card& card, std::int64_t lagNs = 200'000) {
    SpeakerStream stream(Block);
    Output out;
    std::size_t next = 0;
    const std::int64_t until = score.end + 2000 * Ms;
    for (std::int64_t k = 0;; ++k) {
        const std::int64_t now = card.AsksAt(k);
        if (now > until) break;
        while (next < score.Changes.size() && score.Changes[next].AtNs + lagNs <= now) {
            stream.ToneChanged(score.Changes[next].Divisor, Nanos(score.Changes[next].AtNs));
            ++next;
        }
        const std::size_t at = out.Samples.size();
        out.Samples.resize(at + Block);
        stream.Fill(std::span<std::int16_t>(out.Samples.data() + at, Block), Nanos(now));
    }
    out.RanDry = stream.RanDry();
    out.LastSoundedNs = stream.LastSounded().count();
    return out;
}

// Where the audible tones are in the samples: the first sample out of
// silence, and the sample at which the wave stops being driven (the
// synthesiser's low-pass then halves it within a sample or two).
struct Span {
    std::int64_t Start;
    std::int64_t End;
};
std::vector<Span> FindTones(const std::vector<std::int16_t>& s) {
    std::vector<Span> tones;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::size_t loud = i;
        std::size_t zeros = 0;
        for (; i < s.size() && zeros < 40; ++i) {
            zeros = s[i] == 0 ? zeros + 1 : 0;
            if (std::abs(s[i]) >= 2000) loud = i;
        }
        tones.push_back({static_cast<std::int64_t>(start), static_cast<std::int64_t>(loud)});
    }
    return tones;
}

// What a listener heard of each audible note of the score.
struct Heard {
    double LatencyMs;  // from the game's change to its sound
    double LengthErrorMs;
};
std::vector<Heard> Listen(const Score& score, const Card& card, const Output& out) {
    const std::vector<Span> tones = FindTones(out.Samples);
    EXPECT_EQ(tones.size(), score.Heard.size()) << "every note of the score is heard once, none split or lost";
    std::vector<Heard> heard;
    for (std::size_t i = 0; i < std::min(tones.size(), score.Heard.size()); ++i) {
        const double start = static_cast<double>(card.HeardAt(tones[i].Start));
        const double end = static_cast<double>(card.HeardAt(tones[i].End));
        const Note& note = score.Heard[i];
        heard.push_back({(start - static_cast<double>(note.StartNs)) / 1e6,
                         ((end - start) - static_cast<double>(note.EndNs - note.StartNs)) / 1e6});
    }
    return heard;
}

// Exact: within two samples, which is what reading the wave back allows.
constexpr double ExactMs = 0.05;

struct Pattern {
    std::string Name;
    std::function<Card()> MakeCard;
    std::int64_t ScoreStartMs;
};

// The longest a block waits in the server between being asked for and being
// heard, from `fromNs` on: the server's own share of the latency.
double ServerLeadMs(const Card& card, std::int64_t fromNs, std::int64_t untilNs) {
    std::int64_t lead = 0;
    for (std::int64_t k = 0; card.AsksAt(k) <= untilNs; ++k) {
        if (card.AsksAt(k) >= fromNs) lead = std::max(lead, card.HeardAt(k * Block) - card.AsksAt(k));
    }
    return static_cast<double>(lead) / 1e6;
}

void PrintTo(const Pattern& pattern, std::ostream* out) { *out << pattern.Name; }

class SteadyPatterns : public ::testing::TestWithParam<Pattern> {};

// However the server asks for its blocks, as long as it loses no time,
// every note sounds for exactly its length, at one and the same latency from
// the first note on, and that latency is the stream's own plus the server's.
TEST_P(SteadyPatterns, EveryNoteKeepsItsLengthAndPlace) {
    const Card card = GetParam().MakeCard();
    const Score score = TuneAndClicks(GetParam().ScoreStartMs, 40);
    const Output out = Play(score, card);
    EXPECT_FALSE(out.RanDry) << "a card that lost no time ran dry";
    const std::vector<Heard> heard = Listen(score, card, out);
    ASSERT_FALSE(heard.empty());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs) << "note " << i;
        EXPECT_NEAR(heard[i].LatencyMs, heard[0].LatencyMs, ExactMs) << "note " << i;
    }
    const double stream = static_cast<double>(SpeakerStream(Block).Latency().count()) / 1e6;
    const double server = ServerLeadMs(card, GetParam().ScoreStartMs * Ms - 1000 * Ms, score.end);
    EXPECT_LE(heard[0].LatencyMs, stream + server + ExactMs)
        << "the latency is the stream's and the server's, nothing more";
    // The last block with sound in it was asked for before the last note's
    // end was heard; not in the two seconds of silence after it.
    const std::int64_t lastEnd = score.Changes.back().AtNs;
    EXPECT_GE(out.LastSoundedNs, lastEnd - BlockNs);
    EXPECT_LE(static_cast<double>(out.LastSoundedNs - lastEnd) / 1e6, heard[0].LatencyMs + ExactMs);
}

// How late the card asks for block k on a busy machine: mostly on time,
// one time in five by up to 15 ms. The same block always gets the same.
std::int64_t Jittered(std::int64_t k, unsigned seed) {
    std::mt19937 random(seed + static_cast<unsigned>(k));
    const bool late = std::uniform_int_distribution<int>(0, 4)(random) == 0;
    return std::uniform_int_distribution<std::int64_t>(0, late ? 15 * Ms : Ms / 2)(random);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SteadyPatterns,
    ::testing::Values(
        Pattern{"PulseAudioRunning", [] { return SteadyCard(50 * Ms, 2 * BlockNs); }, 300},
        // A freshly started server takes the first block, then nothing
        // until its sink first wakes up, 1.7 s later.
        Pattern{"PulseAudioFreshlyStarted",
                [] {
                    return Card{[](std::int64_t k) { return k == 0 ? 50 * Ms : 1750 * Ms + (k - 1) * BlockNs; },
                                [](std::int64_t p) { return 1750 * Ms + SampleNs(p); }};
                },
                2100},
        // The first request right away, the next ones a few milliseconds
        // earlier each, as the server fills its buffer.
        Pattern{"BurstAtTheStart",
                [] {
                    return Card{[](std::int64_t k) { return k < 8 ? 50 * Ms : 50 * Ms + (k - 7) * BlockNs; },
                                [](std::int64_t p) { return 50 * Ms + SampleNs(p); }};
                },
                300},
        // The first requests come before the server is linked to its sink
        // and runs at its pace, 50 ms later.
        Pattern{"EarlyFirstRequests",
                [] {
                    return Card{[](std::int64_t k) { return k < 3 ? 50 * Ms : 100 * Ms + (k - 2) * BlockNs; },
                                [](std::int64_t p) { return 100 * Ms + 2 * BlockNs + SampleNs(p); }};
                },
                1500},
        // Two blocks at once as the stream connects, then the server's
        // pace, 10 ms later than those two said; the tune starts at once,
        // and its first silence is eleven seconds away.
        Pattern{"FirstTwoAtOnceThenThePace",
                [] {
                    return Card{[](std::int64_t k) { return k < 2 ? 50 * Ms + k * Ms / 4 : 60 * Ms + k * BlockNs; },
                                [](std::int64_t p) { return 60 * Ms + 2 * BlockNs + SampleNs(p); }};
                },
                100},
        Pattern{"QuantaSmallerThanOurBlocks", [] { return QuantumCard(50 * Ms, Block / 2); }, 300},
        Pattern{"QuantaOfAPowerSavingServer", [] { return QuantumCard(50 * Ms, 8192); }, 300},
        Pattern{"QuantaThatDoNotDivideOurBlocks", [] { return QuantumCard(50 * Ms, Block * 3 / 2); }, 300},
        // A busy machine: one request in five up to 15 ms late; the
        // server's buffer of three blocks covers them, and the next
        // requests catch up.
        Pattern{"LateRequestsCoveredByTheBuffer",
                [] {
                    return Card{[](std::int64_t k) {
                                    std::int64_t at = 0;
                                    for (std::int64_t j = std::max<std::int64_t>(0, k - 2); j <= k; ++j) {
                                        at = std::max(at, 50 * Ms + j * BlockNs + Jittered(j, 7));
                                    }
                                    return at;
                                },
                                [](std::int64_t p) { return 50 * Ms + 3 * BlockNs + SampleNs(p); }};
                },
                300}),
    [](const ::testing::TestParamInfo<Pattern>& param) { return param.param.Name; });

// The card loses some time (a block came too late for the server): from
// then on everything is heard that much later. The note it fell into is
// broken; the next notes keep their lengths and their distance to each
// other, and the stream takes the time back out of the first silence that
// comes a second or more after the loss: early in the stream's life, and
// late, where the card has been read for long; a loss too small to break
// a note audibly as well as a larger one.
struct Loss {
    std::int64_t AtMs;
    std::int64_t LostMs;
};
void PrintTo(const Loss& loss, std::ostream* out) { *out << loss.LostMs << " ms at " << loss.AtMs << " ms"; }

class TimeLost : public ::testing::TestWithParam<Loss> {};

TEST_P(TimeLost, IsTakenBackInTheFirstSilenceASecondLater) {
    const std::int64_t lossAt = GetParam().AtMs * Ms;
    const std::int64_t lost = GetParam().LostMs * Ms;
    const Card steady = SteadyCard(50 * Ms, 2 * BlockNs);
    const std::int64_t firstLate = (lossAt - 50 * Ms) / BlockNs + 1;
    const Card card{[=](std::int64_t k) { return steady.AsksAt(k) + (k >= firstLate ? lost : 0); },
                    [=](std::int64_t p) { return steady.HeardAt(p) + (p >= firstLate * Block ? lost : 0); }};
    const Score score = TuneAndClicks(300, 45);
    const Output out = Play(score, card);
    EXPECT_TRUE(out.RanDry);
    const std::vector<Heard> heard = Listen(score, card, out);
    ASSERT_EQ(heard.size(), score.Heard.size());

    // The first silence that begins a second or more after the loss.
    std::int64_t backBy = 0;
    for (const Change& change : score.Changes) {
        if (change.Divisor == Off && change.AtNs >= lossAt + 1000 * Ms) {
            backBy = change.AtNs;
            break;
        }
    }
    ASSERT_GT(backBy, 0);
    const double before = heard[0].LatencyMs;
    bool late = false;
    bool recovered = false;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const Note& note = score.Heard[i];
        if (note.StartNs < lossAt && note.EndNs > lossAt) continue;  // the broken one
        EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs) << "note " << i;
        if (note.StartNs < lossAt || note.StartNs > backBy) {
            EXPECT_NEAR(heard[i].LatencyMs, before, ExactMs) << "note " << i;
        } else if (std::abs(heard[i].LatencyMs - before) <= ExactMs) {
            recovered = true;
        } else {
            EXPECT_FALSE(recovered) << "note " << i << ": once back in place, the notes stay there";
            EXPECT_NEAR(heard[i].LatencyMs, before + static_cast<double>(GetParam().LostMs), ExactMs) << "note " << i;
            late = true;
        }
    }
    EXPECT_TRUE(late) << "the notes right after the loss are late by it, not cut";
}

// 5 s: inside the first run of tied notes. 25 s: inside the second, where
// the stream is old and its reading of the card reaches back ten seconds,
// to before the loss, at the first silence after it.
INSTANTIATE_TEST_SUITE_P(Card, TimeLost,
                         ::testing::Values(Loss{5000, 30}, Loss{25000, 30}, Loss{25000, 15}),
                         [](const ::testing::TestParamInfo<Loss>& param) {
                             return "Lost" + std::to_string(param.param.LostMs) + "MsAt" +
                                    std::to_string(param.param.AtMs) + "Ms";
                         });

// A server that runs in periods of our block and misses one (PipeWire's
// graph, with every core busy) has run dry: the stream says so, while a
// server that keeps less in hand (below) has not.
TEST(SpeakerStream, ABlockLostIsSeenAsRunningDry) {
    const Card steady = SteadyCard(50 * Ms, BlockNs);
    const std::int64_t firstLate = 5000 * Ms / BlockNs;
    const Card card{[=](std::int64_t k) { return steady.AsksAt(k) + (k >= firstLate ? BlockNs : 0); },
                    [=](std::int64_t p) { return steady.HeardAt(p) + (p >= firstLate * Block ? BlockNs : 0); }};
    const Score score = TuneAndClicks(300, 10);
    EXPECT_FALSE(Play(score, steady).RanDry);
    EXPECT_TRUE(Play(score, card).RanDry);
}

// The card loses 150 ms while the game is silent between two balls (its
// server starved for a moment): the stream takes the time back within the
// same silence, so that nothing heard moves at all.
TEST(SpeakerStream, TimeLostInASilenceIsTakenBackInThatSilence) {
    const Score score = TuneAndClicks(300, 40);
    // The middle of the first long silence between clicks.
    std::int64_t lossAt = 0;
    for (std::size_t i = 1; i < score.Changes.size(); ++i) {
        if (score.Changes[i].AtNs - score.Changes[i - 1].AtNs > 2000 * Ms && score.Changes[i - 1].Divisor == Off) {
            lossAt = (score.Changes[i - 1].AtNs + score.Changes[i].AtNs) / 2;
            break;
        }
    }
    ASSERT_GT(lossAt, 0);
    const std::int64_t lost = 150 * Ms;
    const Card steady = SteadyCard(50 * Ms, 2 * BlockNs);
    const std::int64_t firstLate = (lossAt - 50 * Ms) / BlockNs + 1;
    const Card card{[=](std::int64_t k) { return steady.AsksAt(k) + (k >= firstLate ? lost : 0); },
                    [=](std::int64_t p) { return steady.HeardAt(p) + (p >= firstLate * Block ? lost : 0); }};
    const std::vector<Heard> heard = Listen(score, card, Play(score, card));
    ASSERT_EQ(heard.size(), score.Heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs) << "note " << i;
        EXPECT_NEAR(heard[i].LatencyMs, heard[0].LatencyMs, ExactMs) << "note " << i;
    }
}

// The card's clock runs 0.02 % slow or fast against ours. Notes keep their
// lengths (but for the card's own error), and the latency stays where it
// was, give or take what drifts away during the longest run of notes
// without a silence (12 s: 2.4 ms), while the card's clock is being read
// (10 s: 2 ms) and what is too little to follow.
TEST(SpeakerStream, SlowDriftIsFollowedInTheSilences) {
    for (const double ppm : {200.0, -200.0}) {
        SCOPED_TRACE(ppm);
        const double scale = 1 + ppm * 1e-6;
        const Card card{[=](std::int64_t k) {
                            return 50 * Ms + std::llround(static_cast<double>(k * BlockNs) * scale);
                        },
                        [=](std::int64_t p) {
                            return 50 * Ms + 2 * BlockNs + std::llround(static_cast<double>(SampleNs(p)) * scale);
                        }};
        const Score score = TuneAndClicks(300, 90);
        const std::vector<Heard> heard = Listen(score, card, Play(score, card));
        ASSERT_EQ(heard.size(), score.Heard.size());
        double lowest = heard[0].LatencyMs;
        double highest = heard[0].LatencyMs;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs + 0.6 * std::abs(ppm) * 1e-3) << "note " << i;
            lowest = std::min(lowest, heard[i].LatencyMs);
            highest = std::max(highest, heard[i].LatencyMs);
        }
        // Not following would have drifted by 18 ms over the 90 s.
        EXPECT_LT(highest - lowest, 7.0);
    }
}

// Three seconds in, while the tune sounds, the server starts asking for
// each block 6 ms later than before, keeping that much less in hand (its
// buffer renegotiated, say); nothing is lost. The stream may take its
// clock there, but no rest may change by more than a millisecond for it.
TEST(SpeakerStream, AServerThatNowAsksLaterChangesNoRestAudibly) {
    const Card steady = SteadyCard(50 * Ms, 2 * BlockNs);
    const std::int64_t from = (3000 * Ms - 50 * Ms) / BlockNs;
    const Card card{[=](std::int64_t k) { return steady.AsksAt(k) + (k >= from ? 6 * Ms : 0); }, steady.HeardAt};
    const Score score = TuneAndClicks(300, 40);
    const Output out = Play(score, card);
    EXPECT_FALSE(out.RanDry) << "a server that keeps less in hand did not run dry";
    const std::vector<Heard> heard = Listen(score, card, out);
    ASSERT_EQ(heard.size(), score.Heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs) << "note " << i;
        if (i > 0) {
            EXPECT_NEAR(heard[i].LatencyMs, heard[i - 1].LatencyMs, 1 + ExactMs) << "note " << i;
        }
    }
}

// The machine is suspended for 5 s in the middle of a note; the game stops
// with it and goes on afterwards. The clock starts afresh at once, without
// waiting for a silence: the note after the pause is heard at the usual
// latency, and every other note keeps its length.
TEST(SpeakerStream, AfterASuspendTheClockStartsAfreshAtOnce) {
    const std::int64_t pauseAt = 2000 * Ms;
    const std::int64_t pause = 5000 * Ms;
    const Card steady = SteadyCard(50 * Ms, 2 * BlockNs);
    const std::int64_t firstAfter = (pauseAt - 50 * Ms) / BlockNs + 1;
    const Card card{[=](std::int64_t k) { return steady.AsksAt(k) + (k >= firstAfter ? pause : 0); },
                    [=](std::int64_t p) { return steady.HeardAt(p) + (p >= firstAfter * Block ? pause : 0); }};
    Score score = TuneAndClicks(300, 20);
    for (Change& change : score.Changes) {
        if (change.AtNs >= pauseAt) change.AtNs += pause;
    }
    for (Note& note : score.Heard) {
        if (note.StartNs >= pauseAt) note.StartNs += pause;
        if (note.EndNs >= pauseAt) note.EndNs += pause;
    }
    score.end += pause;
    const std::vector<Heard> heard = Listen(score, card, Play(score, card));
    ASSERT_EQ(heard.size(), score.Heard.size());
    bool checkedNextNote = false;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const Note& note = score.Heard[i];
        if (note.StartNs < pauseAt && note.EndNs > pauseAt) continue;  // broken by the pause
        EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs) << "note " << i;
        EXPECT_NEAR(heard[i].LatencyMs, heard[0].LatencyMs, ExactMs) << "note " << i;
        checkedNextNote = checkedNextNote || note.StartNs > pauseAt;
    }
    EXPECT_TRUE(checkedNextNote);
}

// The card is opened again with blocks twice as large (it ran dry), in a
// rest of the tune, and the new stream on the server asks for its first
// block 60 ms after the old one's last. The stream reads the new card
// afresh: every note after it is whole, at one latency of its own, and
// none is lost.
TEST(SpeakerStream, ACardOpenedAgainIsANewStream) {
    const Score score = TuneAndClicks(300, 20);
    // 100 ms into the first rest after 5 s, at the card.
    std::int64_t reopenNs = 0;
    for (std::size_t i = 1; i < score.Changes.size(); ++i) {
        if (score.Changes[i - 1].Divisor == Off && score.Changes[i - 1].AtNs > 5000 * Ms) {
            reopenNs = score.Changes[i - 1].AtNs + SpeakerStream(Block).Latency().count() + 100 * Ms;
            break;
        }
    }
    ASSERT_GT(reopenNs, 0);
    constexpr std::int64_t GapNs = 60 * Ms;
    SpeakerStream stream(Block);
    Output out;
    std::size_t next = 0;
    std::int64_t reopenedAt = -1;  // the first sample of the new stream
    std::int64_t restartNs = 0;    // when the new stream asks for its first block
    const auto fill = [&](std::int64_t now, int samples) {
        while (next < score.Changes.size() && score.Changes[next].AtNs + 200'000 <= now) {
            stream.ToneChanged(score.Changes[next].Divisor, Nanos(score.Changes[next].AtNs));
            ++next;
        }
        const std::size_t at = out.Samples.size();
        out.Samples.resize(at + static_cast<std::size_t>(samples));
        stream.Fill(std::span<std::int16_t>(out.Samples.data() + at, static_cast<std::size_t>(samples)), Nanos(now));
    };
    for (std::int64_t k = 0;; ++k) {
        const std::int64_t now = 50 * Ms + k * BlockNs;
        if (now > reopenNs) {
            reopenedAt = static_cast<std::int64_t>(out.Samples.size());
            restartNs = now + GapNs;
            break;
        }
        fill(now, Block);
    }
    stream.SetBlock(2 * Block);
    for (std::int64_t j = 0; restartNs + j * 2 * BlockNs < score.end + 2000 * Ms; ++j) {
        fill(restartNs + j * 2 * BlockNs, 2 * Block);
    }
    const Card card{nullptr, [=](std::int64_t p) {
                        return p < reopenedAt ? 50 * Ms + 2 * BlockNs + SampleNs(p)
                                              : restartNs + 4 * BlockNs + SampleNs(p - reopenedAt);
                    }};
    const std::vector<Heard> heard = Listen(score, card, out);
    ASSERT_EQ(heard.size(), score.Heard.size());
    std::optional<double> after;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs) << "note " << i;
        if (score.Heard[i].StartNs < reopenNs - SpeakerStream(Block).Latency().count()) {
            EXPECT_NEAR(heard[i].LatencyMs, heard[0].LatencyMs, ExactMs) << "note " << i;
            continue;
        }
        if (!after) after = heard[i].LatencyMs;
        EXPECT_NEAR(heard[i].LatencyMs, *after, ExactMs) << "note " << i << " after the card was opened again";
    }
    ASSERT_TRUE(after);
    // A block more of the stream's own, and the server's two larger blocks.
    EXPECT_NEAR(*after, heard[0].LatencyMs + 3 * BlockNs / 1e6, 2.0) << "the new stream is later than that";
}

// The title's key comes this long after the stream's first request: before
// it (the card opened late), in its first burst, in the wait after it, and
// once the stream runs at its pace.
const std::vector<std::int64_t> KeyAfterMs = {-80, 0, 30, 300, 800, 2000};

// How servers start a new stream, as measured: when each block is asked for
// from the stream's first request at 50 ms, and when its first sample is
// heard; and when the title's key comes.
struct StartPattern {
    std::string Name;
    std::function<std::int64_t(std::int64_t block)> AsksAt;
    std::function<std::int64_t(std::int64_t sample)> HeardAt;
    std::vector<std::int64_t> KeysMs = KeyAfterMs;
};
void PrintTo(const StartPattern& pattern, std::ostream* out) { *out << pattern.Name; }

// Four blocks at once to fill the server's 43 ms, then `waitNs` of nothing,
// then the server's pace; its sink plays from the end of the wait.
StartPattern FillThenWait(std::string name, std::int64_t waitNs) {
    return {std::move(name),
            [=](std::int64_t k) {
                return k < 4 ? 50 * Ms + k * 10'000 : 50 * Ms + waitNs + (k - 4) * BlockNs;
            },
            [=](std::int64_t p) { return 50 * Ms + waitNs + SampleNs(p); }};
}

class StreamStarts : public ::testing::TestWithParam<StartPattern> {};

// However soon after the stream's start the tune begins, and however long
// the server waits before it plays, every note is heard whole and none is
// lost. The sound may start later than usual while the stream settles (a
// server asleep cannot play it sooner): then every note of the tune, rests
// and all, at that one latency, until a silence longer than the delay takes
// it back; from the first such silence (between the clicks that follow) on,
// the stream's usual latency.
TEST_P(StreamStarts, EveryNoteOfTheTuneIsWhole) {
    const Card card{GetParam().AsksAt, GetParam().HeardAt};
    const double stream = static_cast<double>(SpeakerStream(Block).Latency().count()) / 1e6;
    for (const std::int64_t keyMs : GetParam().KeysMs) {
        SCOPED_TRACE("key " + std::to_string(keyMs) + " ms after the first request");
        const Score score = TuneAndClicks(50 + keyMs, 30);
        const Output out = Play(score, card);
        const std::vector<Heard> heard = Listen(score, card, out);
        ASSERT_EQ(heard.size(), score.Heard.size());
        std::int64_t longSilence = 0;
        for (std::size_t i = 1; i < score.Changes.size(); ++i) {
            if (score.Changes[i - 1].Divisor == Off && score.Changes[i].AtNs - score.Changes[i - 1].AtNs > 2000 * Ms) {
                longSilence = score.Changes[i].AtNs;
                break;
            }
        }
        ASSERT_GT(longSilence, 0);
        std::optional<double> settled;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs) << "note " << i;
            if (score.Heard[i].StartNs < longSilence) {
                EXPECT_NEAR(heard[i].LatencyMs, heard[0].LatencyMs, ExactMs) << "note " << i;
                continue;
            }
            if (!settled) settled = heard[i].LatencyMs;
            EXPECT_NEAR(heard[i].LatencyMs, *settled, ExactMs) << "note " << i << ", after the long silence";
        }
        ASSERT_TRUE(settled);
        const double server = ServerLeadMs(card, 3000 * Ms, score.end);
        EXPECT_LE(*settled, stream + server + ExactMs) << "after the long silence, the stream's usual latency";
        EXPECT_GE(heard[0].LatencyMs, *settled - ExactMs) << "the tune started earlier than it can be heard";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, StreamStarts,
    ::testing::Values(
        // A freshly started PulseAudio takes the first four blocks, then
        // nothing until its sink first wakes, two seconds after it started.
        FillThenWait("PulseAudioFresh", 1900 * Ms), FillThenWait("PulseAudioFreshWindowLater", 1000 * Ms),
        // One that has played: a few milliseconds, or more on a busy machine.
        FillThenWait("PulseAudioWarm", 18 * Ms), FillThenWait("PulseAudioWarmBusy", 400 * Ms),
        // Or one that, at its pace and silent so far, stalls for 600 ms half
        // a second in: the sink ran dry, but nothing was heard yet. The key
        // comes in the stall, and just after it.
        StartPattern{"PulseAudioStalledBeforeTheFirstSound",
                     [](std::int64_t k) {
                         const std::int64_t paced = 50 * Ms + std::max<std::int64_t>(k - 4, 0) * BlockNs;
                         return k < 4 ? 50 * Ms + k * 10'000 : paced + (paced > 550 * Ms ? 600 * Ms : 0);
                     },
                     [](std::int64_t p) {
                         const std::int64_t heard = 50 * Ms + SampleNs(p);
                         return heard + (heard > 550 * Ms + 4 * BlockNs ? 600 * Ms : 0);
                     },
                     {700, 1100, 1200}},
        // PipeWire's pulse service: the four, 50 to 85 ms of nothing, then
        // two blocks at a time every 21 ms.
        StartPattern{"PipeWirePulseService",
                     [](std::int64_t k) {
                         return k < 4 ? 50 * Ms + k * 10'000
                                      : 50 * Ms + 84 * Ms + ((k - 4) / 2) * 2 * BlockNs + ((k - 4) % 2) * 20'000;
                     },
                     [](std::int64_t p) { return 50 * Ms + 84 * Ms + SampleNs(p); }},
        // SDL's PipeWire driver: one block, 43 ms of nothing, then one
        // block each period of the graph.
        StartPattern{"PipeWire",
                     [](std::int64_t k) { return k == 0 ? 50 * Ms : 50 * Ms + 43 * Ms + (k - 1) * BlockNs; },
                     [](std::int64_t p) { return 50 * Ms + 43 * Ms + SampleNs(p); }}),
    [](const ::testing::TestParamInfo<StartPattern>& param) { return param.param.Name; });

// The title tune started while the server was still silent, and the server
// slept on for four seconds after our stream came, longer than any server
// takes to wake: the stall breaks the sound once. What the game played
// before the card came back is not heard, the note sounding then is heard
// from then on, and every note after it is whole, at the usual latency:
// seconds of the past are not kept to be played late.
TEST(SpeakerStream, NotesMadeWhileTheServerSleptLongBreakTheSoundOnlyOnce) {
    const std::int64_t wakeNs = 4050 * Ms;
    const Card card{[=](std::int64_t k) { return k == 0 ? 50 * Ms : wakeNs + (k - 1) * BlockNs; },
                    [=](std::int64_t p) { return wakeNs + SampleNs(p); }};
    const Score score = TuneAndClicks(800, 40);
    const Output out = Play(score, card);
    const std::vector<Span> tones = FindTones(out.Samples);
    // The notes still to come, or sounding, when the card woke.
    std::size_t first = 0;
    while (first < score.Heard.size() && score.Heard[first].EndNs <= wakeNs) ++first;
    ASSERT_LT(first, score.Heard.size());
    ASSERT_EQ(tones.size(), score.Heard.size() - first) << "the notes of the stall are lost, the later ones all heard";
    const double stream = static_cast<double>(SpeakerStream(Block).Latency().count()) / 1e6;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const Note& note = score.Heard[first + i];
        const double start = static_cast<double>(card.HeardAt(tones[i].Start));
        const double end = static_cast<double>(card.HeardAt(tones[i].End));
        EXPECT_NEAR((end - static_cast<double>(note.EndNs)) / 1e6, stream + BlockNs / 1e6, 2 * ExactMs)
            << "note " << first + i << " ends at the usual latency";
        if (i == 0 && note.StartNs < wakeNs) continue;  // the one the stall broke
        EXPECT_NEAR((start - static_cast<double>(note.StartNs)) / 1e6, stream + BlockNs / 1e6, 2 * ExactMs)
            << "note " << first + i << " starts at the usual latency";
    }
}

// An audio thread that stalls for long fills the ring; the changes beyond
// it are lost, but the speaker ends in the state the game left it in.
TEST(SpeakerStream, AStalledAudioThreadEndsOnTheGamesLastTone) {
    for (const std::uint16_t last : {Audible, Off}) {
        SpeakerStream stream(Block);
        std::vector<std::int16_t> block(Block);
        stream.Fill(block, Nanos(0));
        std::int64_t at = 0;
        for (int i = 0; i < 3000; ++i) stream.ToneChanged(i % 2 == 0 ? Off : Audible, Nanos(at += Ms));
        stream.ToneChanged(last, Nanos(at += Ms));
        // The card comes back long after; two seconds later the ring has
        // played out.
        for (int k = 0; k < 100; ++k) stream.Fill(block, Nanos(at + 100 * Ms + k * BlockNs));
        const bool sounding = std::any_of(block.begin(), block.end(), [](std::int16_t s) { return s != 0; });
        EXPECT_EQ(sounding, last == Audible);
    }
}

// A change must be in the ring before the card asks for the block it falls
// into; the stream's latency leaves room for the longest wait allowed.
TEST(SpeakerStream, ChangesHandedOverAsLateAsAllowedStillKeepTheirPlaces) {
    const Card card = QuantumCard(50 * Ms, 8192);
    const Score score = TuneAndClicks(300, 20);
    const std::vector<Heard> heard = Listen(score, card, Play(score, card, SpeakerStream::MaxStampAge.count()));
    ASSERT_FALSE(heard.empty());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].LengthErrorMs, 0, ExactMs) << "note " << i;
        EXPECT_NEAR(heard[i].LatencyMs, heard[0].LatencyMs, ExactMs) << "note " << i;
    }
}

}  // namespace
