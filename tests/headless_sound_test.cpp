// SPDX-License-Identifier: MIT
// Sound in virtual time: the sound log, the synthesiser and the WAV file
// put every tone change at its exact time, to the sample.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "hosts/common/speaker_synth.h"
#include "hosts/common/wav.h"
#include "hosts/common/key_script.h"
#include "services/console.h"
#include "support/machine_fixture.h"

namespace {

using SoundTimingTest = MachineTest;

// Returns -1 when the samples are all zero or there are none. Otherwise the index gives the time:
// at 48000 samples a second, 480 means 10 ms.
int FirstNonZero(const std::vector<std::int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0) return static_cast<int>(i);
    }
    return -1;
}

// Uses a new synthesiser on each call, so the tone starts from rest at sample 0. The tests below
// take the result as the reference wave for a divisor.
std::vector<std::int16_t> Render(std::uint16_t divisor, std::size_t count) {
    SpeakerSynth synth;
    synth.SetDivisor(divisor);
    std::vector<std::int16_t> out(count);
    synth.Render(out);
    return out;
}

TEST_F(SoundTimingTest, TheSoundLogHasEveryChangeAtItsVirtualTime) {
    Run([] {
        Delay(10);
        Sound(1000);
        Delay(3);
        NoSound();
        Delay(20);
        Sound(440);
        Sound(0);  // no change, no line
        Sound(880);
        Delay(32);
        NoSound();
    });
    // The times are sums of the delays: 10, 10 + 3, 13 + 20 and 33 + 32. The two tones at 33 have
    // no delay between them, yet each gets its line.
    EXPECT_EQ(run().SoundLogText(), "10 1000\n13 0\n33 440\n33 880\n65 0\n");
}

// However long a run is, the tone history is kept only when something will
// read it (the sound log, the WAV file): an hour of the title tune leaves
// nothing behind otherwise.
TEST(ToneHistory, IsKeptOnlyWhenAskedFor) {
    std::vector<ScheduledKey> keys;
    // The parser returns an error or nothing, so false means that the script was accepted.
    ASSERT_FALSE(ParseKeyItems("100:x", keys));
    for (const bool keep : {false, true}) {
        HeadlessRun run({.Keys = keys, .UntilMs = 3'600'000, .KeepToneLog = keep});
        EXPECT_EQ(run.Run().End, RunEnd::UntilReached);
        if (keep) {
            EXPECT_GT(run.ToneLog().size(), 10'000u) << "the tune was playing all the while";
        } else {
            // Capacity rather than size: a log that was filled and then cleared would have size 0
            // but would still hold its memory.
            EXPECT_EQ(run.ToneLog().capacity(), 0u);
            EXPECT_EQ(run.SoundLogText(), "");
        }
    }
}

TEST_F(SoundTimingTest, AThreeMillisecondToneLastsThreeMillisecondsToTheSample) {
    Run([] {
        Delay(10);
        Sound(1000);
        Delay(3);
        NoSound();
        Delay(20);
    });
    const std::vector<std::int16_t> click = run().RenderSound(48000);
    // The delays add up to 10 + 3 + 20 = 33 ms, at 48 samples each. The tone takes up samples 480
    // to 623 of these.
    ASSERT_EQ(click.size(), 33u * 48);
    EXPECT_EQ(FirstNonZero(click), 480) << "the tone starts at 10 ms";

    // The same tone left sounding: identical for exactly 144 samples, then
    // the click's tone has stopped.
    const std::vector<std::int16_t> held = Render(1193181 / 1000, 200);
    for (int i = 0; i < 144; ++i) ASSERT_EQ(click[static_cast<std::size_t>(480 + i)], held[static_cast<std::size_t>(i)]) << i;
    EXPECT_NE(click[480 + 144], held[144]);
    // After the tone only the speaker's own decay is left, and it dies out.
    const auto tail = std::vector<std::int16_t>(click.begin() + 480 + 144 + 40, click.end());
    EXPECT_EQ(FirstNonZero(tail), -1);
}

TEST(SpeakerSynthTest, PlaysThePitchOfTheDivisorAtAModerateLevel) {
    const std::vector<std::int16_t> tone = Render(1193, 48000);  // 1000.15 Hz for a second
    int risingCrossings = 0;
    int peak = 0;
    for (std::size_t i = 1; i < tone.size(); ++i) {
        // A step from negative to non-negative happens once per period, so the count over one
        // second is the frequency in hertz. The tolerance of 1 covers a period cut off at either
        // end.
        if (tone[i - 1] < 0 && tone[i] >= 0) ++risingCrossings;
        peak = std::max(peak, std::abs(static_cast<int>(tone[i])));
    }
    EXPECT_NEAR(risingCrossings, 1000, 1);
    EXPECT_GT(peak, 4000);
    EXPECT_LT(peak, 16000);
}

TEST(SpeakerSynthTest, BlocksOfAnySizeGiveTheSameSound) {
    SpeakerSynth whole;
    SpeakerSynth blocks;
    whole.SetDivisor(2711);
    blocks.SetDivisor(2711);
    std::vector<std::int16_t> expected(5000);
    whole.Render(expected);
    std::vector<std::int16_t> got;
    // The sizes add up to the 5000 samples of the single block. Being so uneven, they put the
    // borders at different points of the wave, where any state not carried over between calls
    // would show.
    for (std::size_t size : {1, 7, 64, 333, 4095, 500}) {
        std::vector<std::int16_t> part(size);
        blocks.Render(part);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(SpeakerSynthTest, SettingTheSameDivisorAgainKeepsThePhase) {
    SpeakerSynth synth;
    synth.SetDivisor(3000);
    std::vector<std::int16_t> got(1000);
    // Divisor 3000 is about 398 Hz, or some 121 samples a period, so 337 samples stop partway
    // through a wave. Restarting the phase there would make the rest differ from the reference.
    synth.Render(std::span(got).first(337));
    synth.SetDivisor(3000);
    synth.Render(std::span(got).subspan(337));
    EXPECT_EQ(got, Render(3000, 1000));
}

TEST(SpeakerSynthTest, ANewPitchContinuesTheWaveWithoutAJump) {
    SpeakerSynth synth;
    synth.SetDivisor(2000);
    std::vector<std::int16_t> out(960);
    synth.Render(std::span(out).first(480));
    synth.SetDivisor(1000);
    synth.Render(std::span(out).subspan(480));
    // The low-passed square never jumps by more than a fraction of its swing.
    int largestStep = 0;
    // The pairs run across the whole buffer, including samples 479 and 480, where the pitch
    // changes.
    for (std::size_t i = 1; i < out.size(); ++i) largestStep = std::max(largestStep, std::abs(out[i] - out[i - 1]));
    EXPECT_LT(largestStep, 12000);
    // Without this, a second half that merely repeated the first could satisfy the step limit.
    EXPECT_NE(std::vector(out.begin() + 480, out.end()), std::vector(out.begin(), out.begin() + 480));
}

TEST(SpeakerSynthTest, TonesAboveHalfTheSampleRateAreSilent) {
    // At 48000 samples a second nothing above 24 kHz can be represented. Such a tone has to come
    // out as zeros, not as a false lower pitch.
    EXPECT_EQ(FirstNonZero(Render(20, 1000)), -1);  // 59.7 kHz
}

TEST(ToneSequencerTest, ChangesLandOnTheirSamplesAcrossBlocks) {
    ToneSequencer sequencer;
    // A change is a sample position and a divisor, with 0 for silence. The tone starts at 100,
    // inside the first block of 128, and stops at 244, inside the second, so neither change falls
    // on a block border.
    sequencer.Schedule({100, 2711});
    sequencer.Schedule({100 + 144, 0});
    std::vector<std::int16_t> out;
    for (int block = 0; block < 4; ++block) {
        std::vector<std::int16_t> part(128);
        sequencer.Render(part);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(sequencer.Position(), 512u);
    EXPECT_EQ(FirstNonZero(out), 100);
    // One sample longer than the tone, so that held[144] can show what sample 244 would have been
    // had the tone gone on.
    const std::vector<std::int16_t> held = Render(2711, 145);
    EXPECT_TRUE(std::equal(held.begin(), held.begin() + 144, out.begin() + 100));
    EXPECT_NE(out[244], held[144]);
}

TEST(ToneSequencerTest, ALateChangeTakesEffectAtTheNextBlock) {
    ToneSequencer sequencer;
    std::vector<std::int16_t> first(256);
    sequencer.Render(first);
    // The sequencer already stands at 256, so sample 10 can no longer be changed. The tone must
    // start with the next block rather than be dropped.
    sequencer.Schedule({10, 2711});  // already past
    std::vector<std::int16_t> second(256);
    sequencer.Render(second);
    EXPECT_EQ(FirstNonZero(first), -1);
    EXPECT_EQ(FirstNonZero(second), 0);
}

TEST(WavTest, WritesA48kMono16BitFileWithItsSamples) {
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / ("zubzab_wav_test_" + std::to_string(getpid()) + ".wav");
    // Includes both ends of the 16-bit range and a small negative value, where a mistake in sign
    // or byte order shows.
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    ASSERT_TRUE(WriteWav(path.string(), samples, 48000));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the checks, so that a failing ASSERT leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(bytes.size(), 44u + samples.size() * 2);
    // Puts the little-endian bytes together by hand, so the result does not depend on the byte
    // order of the machine running the test.
    auto u16 = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return static_cast<unsigned>(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 bytes of header, plus 12
    // bytes for six samples.
    EXPECT_EQ(u32(4), 36u + 12u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);        // PCM
    EXPECT_EQ(u16(22), 1);        // mono
    EXPECT_EQ(u32(24), 48000u);
    // Bytes per second: 48000 samples of one channel at 2 bytes each.
    EXPECT_EQ(u32(28), 96000u);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32(40), 12u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast restores the sign. Sample 4 lies at byte 52 as 00 80, which reads as 0x8000 and
        // becomes -32768.
        EXPECT_EQ(static_cast<std::int16_t>(u16(44 + 2 * i)), samples[i]);
    }
}

TEST(WavTest, AnUnwritablePathIsReported) {
    EXPECT_FALSE(WriteWav("/nonexistent-dir/x.wav", std::vector<std::int16_t>{1, 2}, 48000));
}

}  // namespace
