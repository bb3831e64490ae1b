// SPDX-License-Identifier: MIT
#pragma once
// What a session in the window leaves behind when it ends: the recording
// of its keys, and the closing notice in the terminal.

#include <optional>
#include <string>

#include "hosts/common/key_script.h"

#include "hosts/sdl/window_host.h"
#include "machine/frame.h"

// Writes the keys that `host` recorded to `path` (nothing when empty),
// naming `pack` when the levels played were a pack's. A recording that
// cannot be kept is said once on standard error, and the answer is false.
bool SaveRecording(const std::string& path, const WindowHost& host, const std::optional<RecordedPack>& pack);

// The closing notice stays in the terminal, as it stayed on the PC's
// screen after the program had gone. A reader that does not take it within
// a short time changes neither how long the end takes nor its status.
void WriteClosingNotice(const TextFrame& frame);
