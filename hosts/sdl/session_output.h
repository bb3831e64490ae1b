// SPDX-License-Identifier: MIT
#pragma once
// What a session in the window leaves behind when it ends: the recording
// of its keys, and the closing notice in the terminal.

#include <chrono>
#include <optional>

#include "cli/output_file.h"

#include "hosts/common/key_script.h"

#include "hosts/sdl/window_host.h"
#include "machine/frame.h"

// How long the end waits for a reader of standard output, a FIFO or a
// terminal that takes nothing: the closing notice, and the recording
// written where it is. A second stop signal ends the recording's wait
// sooner.
inline constexpr std::chrono::milliseconds EndOutputBound{2'000};

// Writes the keys that `host` recorded to `file`, opened at the start
// (nothing when there is none), naming `pack` when the levels played were
// a pack's. A recording that cannot be kept is said once on standard
// error, and the answer is false.
bool SaveRecording(std::optional<OutputFile>& file, const WindowHost& host, const std::optional<RecordedPack>& pack);

// The closing notice stays in the terminal, as it stayed on the PC's
// screen after the program had gone. A reader that does not take it within
// a short time changes neither how long the end takes nor its status.
void WriteClosingNotice(const TextFrame& frame);
