// SPDX-License-Identifier: MIT
#include "apps/zubzab/window_options.h"

#include <optional>

#include "cli/output_file.h"
#include "cli/quoted.h"

const char* const WindowUsage =
    "usage: zubzab [option]\n"
    "Plays ZubZab in a window.\n"
    "  --record FILE   when the program ends, write the keys of the session to FILE,\n"
    "                  a key file that zubzab-sim --keys-file replays exactly\n"
    "  --replay FILE   play the key file FILE back in the window, in real time;\n"
    "                  typed keys are ignored, ESC ends the replay\n"
    "  --levels FILE   play the level pack FILE instead of the ten levels\n"
    "                  (its words: docs/levels.md)\n"
    "  --help          show this and exit\n"
    "  --version       show the version and exit\n";

std::string WindowVersionText() {
    return std::string("zubzab ") + ZUBZAB_VERSION +
           "\nA small action game for the CGA screen and the PC speaker, in a window.\n";
}

namespace {

bool TakesValue(const std::string& name) { return name == "--record" || name == "--replay" || name == "--levels"; }

// The recording, opened as the session's end will write it: a file is
// made beside its place and a first block written into it (see
// cli/output_file.h), a device or a FIFO is opened. What would keep the
// keys from being written at the end is found before the session begins:
// a place that takes no file, a full disk, a file that cannot be replaced
// or written, a socket, a terminal that is none (/dev/tty with no
// controlling terminal).
std::optional<std::string> OpenRecord(const std::string& path, std::optional<OutputFile>& file) {
    if (auto problem = OutputPathProblem(path)) return Quoted(path) + " " + *problem;
    file.emplace(path);
    if (!file->Ok()) return Quoted(path) + " " + file->Error();
    return std::nullopt;
}

// Applies one option with its value; an error message when it is bad.
std::optional<std::string> Apply(WindowOptions& options, const std::string& name, const std::string& value) {
    std::string& path = name == "--record"   ? options.RecordPath
                        : name == "--replay" ? options.ReplayPath
                                             : options.LevelsPath;
    if (!path.empty()) return name + " is given twice";
    if (value.empty()) return name + ": no file given";
    // Before the recording is opened: a FIFO would wait for its reader.
    const bool keys = name == "--record" || name == "--replay";
    if (keys && (!options.RecordPath.empty() || !options.ReplayPath.empty())) {
        return "--record and --replay cannot be used together";
    }
    if (name == "--replay") {
        if (auto error = ReadKeyFile(value, options.Replay, &options.ReplayPack)) return "--replay: " + *error;
    } else if (name == "--levels") {
        // Read and checked with the replay's pack once all options are in.
    } else if (auto problem = OpenRecord(value, options.Record)) {
        return "--record: " + *problem;
    }
    path = value;
    return std::nullopt;
}

}  // namespace

ParsedWindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args) {
    ParsedWindowCommandLine parsed;
    // A refused command line keeps nothing: a recording opened goes.
    auto fail = [](std::string message) {
        ParsedWindowCommandLine failed;
        failed.Error = std::move(message);
        return failed;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        if (name == "--") {
            // The end of the options; zubzab takes no other arguments.
            if (i + 1 < args.size()) return fail("unexpected argument " + Quoted(args[i + 1]));
            break;
        }
        std::optional<std::string> value;
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const bool help = name == "--help" || name == "-h";
        if (help || name == "--version") {
            if (value) return fail("option " + name + " takes no value");
            (help ? parsed.Options.Help : parsed.Options.Version) = true;
            continue;
        }
        if (!TakesValue(name)) {
            return fail((name.starts_with("-") ? "unknown option " : "unexpected argument ") + Quoted(args[i]));
        }
        if (!value) {
            if (i + 1 == args.size()) return fail("option " + name + " needs a file");
            value = args[++i];
        }
        if (auto error = Apply(parsed.Options, name, *value)) return fail(*error);
    }
    return parsed;
}
