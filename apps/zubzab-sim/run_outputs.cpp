// SPDX-License-Identifier: MIT
#include "apps/zubzab-sim/run_outputs.h"

#include <sys/stat.h>

#include <algorithm>

#include "cli/part_files.h"
#include "cli/quoted.h"
#include "hosts/common/frame_text.h"
#include "hosts/common/png.h"
#include "hosts/common/rgb_picture.h"
#include "hosts/common/speaker_synth.h"
#include "hosts/common/wav.h"

namespace {

// The most sound a WAV file holds: its sizes are 32-bit.
constexpr std::uint64_t MostWavMs = (0xFFFF'FFFFull - 36) / 2 * 1000 / SpeakerSampleRate;

// Each file that a run writes, and the option that asked for it, as the
// user wrote it ("--trace \"t.txt\"", "--shot \"500:s\"").
std::vector<NamedPath> OutputsOf(const SimOptions& options) {
    std::vector<NamedPath> outputs;
    const std::pair<const char*, const std::string*> streams[] = {{"--trace", &options.TracePath},
                                                                  {"--sound-log", &options.SoundLogPath},
                                                                  {"--wav", &options.WavPath},
                                                                  {"--text-log", &options.TextLogPath}};
    for (const auto& [option, path] : streams) {
        if (!path->empty()) outputs.push_back({std::string(option) + " " + Quoted(*path), *path});
    }
    for (const ShotRequest& shot : options.Shots) {
        const std::string option = "--shot " + Quoted(std::to_string(shot.TimeMs) + ":" + shot.File);
        outputs.push_back({option, shot.File + ".png"});
        outputs.push_back({option, shot.File + ".txt"});
    }
    return outputs;
}

// A regular file or a name not taken yet: what a part file is made for.
// A FIFO or a device is opened only when its shot is taken.
bool IsFileToMake(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

}  // namespace

std::optional<std::string> RunOutputs::Check(const SimOptions& options) {
    const std::vector<NamedPath> outputs = OutputsOf(options);
    for (const NamedPath& output : outputs) {
        if (auto problem = OutputPathProblem(output.Path)) return output.Option + ": " + Quoted(output.Path) + " " + *problem;
    }
    std::vector<OutputPlace> places;
    for (const NamedPath& output : outputs) places.push_back(PlaceOf(output.Path));
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (places[i] == places[j] && !places[i].IsCharacterDevice) {
                const std::string& first = outputs[j].Option;
                const std::string& second = outputs[i].Option;
                return (first == second ? first : first + " and " + second) + " both write " + Quoted(outputs[i].Path);
            }
        }
    }
    std::vector<NamedPath> inputs;
    for (const std::string& path : options.KeyFiles) inputs.push_back({"--keys-file " + Quoted(path), path});
    if (!options.LevelsPath.empty()) inputs.push_back({"--levels " + Quoted(options.LevelsPath), options.LevelsPath});
    if (auto problem = OutputOverInputProblem(outputs, inputs)) return problem;
    if (auto problem = WavLengthProblem(options)) return problem;
    // The shots are made during the run: each is tried now as it will be
    // made then (a part file, a first block into it), so that a full disk
    // is found before the run, as it is for the files opened at its start.
    for (const NamedPath& output : outputs) {
        if (!output.Option.starts_with("--shot") || !IsFileToMake(output.Path)) continue;
        if (const OutputFile trial(output.Path); !trial.Ok()) return output.Option + ": " + Quoted(output.Path) + " " + trial.Error();
    }
    return std::nullopt;
}

std::optional<std::string> RunOutputs::WavLengthProblem(const SimOptions& options) {
    // Refused before the run rather than cut short or given a header
    // that lies: a run may go on to its --until.
    if (options.WavPath.empty() || options.UntilMs <= MostWavMs) return std::nullopt;
    return "--wav " + Quoted(options.WavPath) + ": a WAV file holds at most " + std::to_string(MostWavMs) +
           " ms of sound (about 12 hours), and the run may go on to --until " + std::to_string(options.UntilMs) +
           " ms: give a --until of at most " + std::to_string(MostWavMs);
}

std::optional<OutputFile> RunOutputs::OpenOne(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return OutputFile(path);
}

bool RunOutputs::Open(const SimOptions& options) {
    trace_ = OpenOne(options.TracePath);
    soundLog_ = OpenOne(options.SoundLogPath);
    textLog_ = OpenOne(options.TextLogPath);
    wav_ = OpenOne(options.WavPath);
    for (const std::optional<OutputFile>* file : {&trace_, &soundLog_, &textLog_, &wav_}) {
        if (*file && !(*file)->Ok()) problems_.push_back(Quoted((*file)->Path()) + " " + (*file)->Error());
    }
    // Its place, until the length is known.
    if (wav_ && wav_->Seekable()) wav_->Write(WavHeader(SpeakerSampleRate, 0));
    return problems_.empty();
}

void RunOutputs::TraceLine(const std::string& line) {
    trace_->Write(line);
    trace_->Write("\n");
}

void RunOutputs::Keep(OutputFile file) {
    if (!file.Finish()) problems_.push_back(Quoted(file.Path()) + " " + file.Error());
    finished_.push_back(std::move(file));
}

void RunOutputs::Shoot(const std::string& file, const Frame& frame) {
    OutputFile png(file + ".png");
    png.Write(EncodePng(RgbPictureOf(frame, true)));
    Keep(std::move(png));
    OutputFile text(file + ".txt");
    text.Write(Lines(FrameLines(frame)));
    Keep(std::move(text));
}

void RunOutputs::ToneChanged(std::uint64_t ms, const SpeakerState& tone) {
    if (soundLog_) soundLog_->Write(std::to_string(ms) + ' ' + std::to_string(tone.Hz) + '\n');
    if (!wav_) return;
    // A file on a disk takes the samples as they come, and its header at
    // the end. A pipe needs the header, and so the length, first: there the
    // changes wait for the end, a few megabytes at most in the longest run
    // a WAV file holds.
    const std::uint64_t sample = SampleAtMs(ms, SpeakerSampleRate);
    if (wav_->Seekable()) RenderWavTo(sample);
    sequencer_.Schedule(ToneEvent{sample, tone.Divisor});
}

void RunOutputs::RenderWavTo(std::uint64_t sample) {
    std::vector<std::int16_t> block(4096);
    std::string bytes;
    while (sequencer_.Position() < sample) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), sample - sequencer_.Position()));
        const std::span<std::int16_t> part(block.data(), count);
        sequencer_.Render(part);
        bytes.clear();
        AppendWavSamples(part, bytes);
        wav_->Write(bytes);
    }
}

void RunOutputs::WriteRunRecords(const HeadlessRun& run) {
    if (textLog_) textLog_->Write(run.TextLog());
    if (!wav_) return;
    const std::uint64_t samples = SampleAtMs(run.Now(), SpeakerSampleRate);
    if (wav_->Seekable()) {
        RenderWavTo(samples);
        wav_->WriteAt(0, WavHeader(SpeakerSampleRate, samples));
    } else {
        wav_->Write(WavHeader(SpeakerSampleRate, samples));
        RenderWavTo(samples);
    }
}

bool RunOutputs::CommitAll() {
    for (std::optional<OutputFile>* file : {&trace_, &soundLog_, &textLog_, &wav_}) {
        if (*file) Keep(std::move(**file));
        file->reset();
    }
    if (!problems_.empty()) return false;
    // All of them or, should a signal come first, none.
    const HeldSignals held;
    for (OutputFile& file : finished_) {
        if (!file.Commit()) {
            problems_.push_back(Quoted(file.Path()) + " " + file.Error());
            return false;
        }
        placed_.push_back(file.Path());
    }
    return true;
}
