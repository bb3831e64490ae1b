// SPDX-License-Identifier: MIT
#pragma once
// The files one run of zubzab-sim writes: the trace, the sound and text
// logs, the WAV file and the shots. Every one is checked before any file is
// touched. Each is written as the run goes, the sound change by change (a
// regular file beside its name, see cli/output_file.h), and they are put in
// place together, only when every one was written whole: a run that fails,
// or is ended by a signal, leaves each file as it was.

#include <optional>
#include <string>
#include <vector>

#include "apps/zubzab-sim/sim_options.h"
#include "cli/output_file.h"
#include "hosts/common/speaker_synth.h"
#include "hosts/headless/headless_run.h"
#include "machine/frame.h"

class RunOutputs {
public:
    // What keeps the outputs that `options` name from being written: a path
    // that cannot be, two outputs naming the same file (a device such as
    // /dev/null may take several), an output that is a key file, or a WAV
    // file asked for a run longer than one can hold. nullopt when nothing
    // does.
    static std::optional<std::string> Check(const SimOptions& options);

    // Opens the trace, the logs and the WAV file that `options` ask for.
    // False when one could not be opened; Problems says which.
    bool Open(const SimOptions& options);

    bool Tracing() const { return trace_.has_value(); }
    void TraceLine(const std::string& line);
    // FILE.png, the picture of `frame`, and FILE.txt, the frame as text.
    void Shoot(const std::string& file, const Frame& frame);
    // A change of the tone at virtual time `ms`, into the sound log and the
    // WAV file as the run goes: their memory stays flat however long it is.
    void ToneChanged(std::uint64_t ms, const SpeakerState& tone);
    // The text log and the end of the WAV file, for the run that ended.
    void WriteRunRecords(const HeadlessRun& run);

    // Puts every file in place when each was written whole; otherwise none
    // (the files are as they were before the run). False when any failed.
    // Only a failure of the system itself while they are put in place
    // (an I/O error) can stop it half-way: it stops at the first, and
    // Placed says which were put in place before.
    bool CommitAll();
    const std::vector<std::string>& Placed() const { return placed_; }
    // A file that failed, and why, one line each.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    static std::optional<std::string> WavLengthProblem(const SimOptions& options);
    std::optional<OutputFile> OpenOne(const std::string& path);
    void RenderWavTo(std::uint64_t sample);
    void Keep(OutputFile file);

    std::optional<OutputFile> trace_;
    std::optional<OutputFile> soundLog_;
    std::optional<OutputFile> textLog_;
    std::optional<OutputFile> wav_;
    ToneSequencer sequencer_;  // the WAV file's samples
    std::vector<OutputFile> finished_;  // the shots, complete, waiting to be put in place
    std::vector<std::string> problems_;
    std::vector<std::string> placed_;
};
