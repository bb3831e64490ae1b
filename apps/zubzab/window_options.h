// SPDX-License-Identifier: MIT
#pragma once
// The command line of zubzab. The game itself reads none; these options are
// the window's own: recording the keys of a session, playing a recording
// back, and the usual --help and --version.

#include <optional>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "hosts/common/key_script.h"

struct WindowOptions {
    std::string RecordPath;            // --record FILE: where the session's keys go at its end
    std::optional<OutputFile> Record;  // ... opened at the start, as the end will write it
    std::string ReplayPath;            // --replay FILE: the key file played back
    std::vector<ScheduledKey> Replay;  // its keys, read at start
    std::optional<RecordedPack> ReplayPack;  // the level pack it names, if any
    std::string LevelsPath;            // --levels FILE: the level pack played; empty: the ten
    bool Help = false;
    bool Version = false;
};

struct ParsedWindowCommandLine {
    WindowOptions Options;
    std::string Error;  // empty when the command line was good
};

// `args` without the program's name. A --replay file is read and parsed
// here, and a --record file is opened as the end will write it, so that a
// bad one is refused before any window opens.
ParsedWindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args);

extern const char* const WindowUsage;
// "zubzab VERSION" and a line about what it is.
std::string WindowVersionText();
