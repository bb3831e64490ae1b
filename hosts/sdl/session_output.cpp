// SPDX-License-Identifier: MIT
#include "hosts/sdl/session_output.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "cli/output_file.h"
#include "cli/quoted.h"
#include "cli/standard_streams.h"
#include "hosts/common/frame_text.h"
#include "hosts/common/timeline.h"
#include "hosts/sdl/stop_signals.h"

bool SaveRecording(std::optional<OutputFile>& file, const WindowHost& host, const std::optional<RecordedPack>& pack) {
    if (!file) return true;
    // A FIFO or a terminal that takes nothing cannot hold the end for ever,
    // nor once the user asks again.
    const unsigned stops = StopSignals::Count();
    file->BoundWrites({.Silence = EndOutputBound, .GivenUp = [stops] { return StopSignals::Count() > stops; }});
    file->Write(host.RecordingText("the window", pack));
    // The game is over either way: a recording that cannot be kept is said
    // once, and fails the exit status.
    const bool kept = file->Finish() && file->Commit();
    if (!kept) {
        std::fprintf(stderr, "zubzab: the recording was not kept: %s %s\n", Quoted(file->Path()).c_str(),
                     file->Error().c_str());
    }
    file.reset();
    return kept;
}

void WriteClosingNotice(const TextFrame& frame) {
    const std::string text = TextFrameForTerminal(frame, isatty(STDOUT_FILENO) == 1);
    WriteWithin(STDOUT_FILENO, text, EndOutputBound);
}
