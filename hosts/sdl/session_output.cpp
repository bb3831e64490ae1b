// SPDX-License-Identifier: MIT
#include "hosts/sdl/session_output.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "cli/output_file.h"
#include "cli/standard_streams.h"
#include "hosts/common/frame_text.h"
#include "hosts/common/timeline.h"

namespace {

// Standard output has this long to take the closing notice: a full pipe or
// a stopped terminal cannot hold the end longer.
constexpr std::chrono::milliseconds NoticeBound = std::chrono::seconds(2);

}  // namespace

bool SaveRecording(const std::string& path, const WindowHost& host, const std::optional<RecordedPack>& pack) {
    if (path.empty()) return true;
    const std::string text = RecordingText("the window", host.Recording(), host.Now(), pack);
    // The game is over either way: a recording that cannot be kept is said
    // once, and fails the exit status.
    if (const auto error = WriteOutputFile(path, text)) {
        std::fprintf(stderr, "zubzab: the recording was not kept: %s\n", error->c_str());
        return false;
    }
    return true;
}

void WriteClosingNotice(const TextFrame& frame) {
    const std::string text = TextFrameForTerminal(frame, isatty(STDOUT_FILENO) == 1);
    WriteWithin(STDOUT_FILENO, text, NoticeBound);
}
