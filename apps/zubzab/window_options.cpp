// SPDX-License-Identifier: MIT
#include "apps/zubzab/window_options.h"

#include <sys/stat.h>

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

// What keeps the recording from being written at the session's end, found
// before the session begins: the rules of every output, and for a file the
// trial of making one beside it, which goes again at once (a directory
// such as /proc takes no new file even where it looks writable). A device
// or a FIFO is written where it is, and whether it takes the keys is only
// known when they come.
std::optional<std::string> RecordProblem(const std::string& path) {
    if (auto problem = OutputPathProblem(path)) return Quoted(path) + " " + *problem;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return std::nullopt;
    if (const OutputFile trial(path); !trial.Ok()) return Quoted(path) + " " + trial.Error();
    return std::nullopt;
}

// Applies one option with its value; an error message when it is bad.
std::optional<std::string> Apply(WindowOptions& options, const std::string& name, const std::string& value) {
    std::string& path = name == "--record"   ? options.RecordPath
                        : name == "--replay" ? options.ReplayPath
                                             : options.LevelsPath;
    if (!path.empty()) return name + " is given twice";
    if (value.empty()) return name + ": no file given";
    if (name == "--replay") {
        if (auto error = ReadKeyFile(value, options.Replay, &options.ReplayPack)) return "--replay: " + *error;
    } else if (name == "--levels") {
        // Read and checked with the replay's pack once all options are in.
    } else if (auto problem = RecordProblem(value)) {
        return "--record: " + *problem;
    }
    path = value;
    if (!options.RecordPath.empty() && !options.ReplayPath.empty()) {
        return "--record and --replay cannot be used together";
    }
    return std::nullopt;
}

}  // namespace

ParsedWindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args) {
    ParsedWindowCommandLine parsed;
    auto fail = [&](std::string message) {
        parsed.Error = std::move(message);
        return parsed;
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
