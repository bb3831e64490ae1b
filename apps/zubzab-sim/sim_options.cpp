// SPDX-License-Identifier: MIT
#include "apps/zubzab-sim/sim_options.h"

#include <set>

#include "cli/quoted.h"
#include "hosts/common/key_script.h"

// Turns the command line into a SimOptions, and holds the help and version texts. The arguments
// are walked once from left to right: each option is split from its value or takes the next
// argument as its value, is checked for being known and not given twice, and is then applied. The
// first error ends the walk, and what was applied before it stays set, so a caller must look at
// Error before using Options.
const char* const SimUsage =
    "usage: zubzab-sim [options]\n"
    "  --keys SCRIPT       comma-separated T:KEY items: at virtual time T ms, KEY is pressed\n"
    "  --keys-file FILE    the same items, one or more per line; # starts a comment\n"
    "  --until T           stop at virtual time T ms (default: 600000)\n"
    "  --levels FILE       play the level pack FILE instead of the ten levels (docs/levels.md)\n"
    "  --warp N            start the first game at level N of the levels played (1..10 of the ten)\n"
    "  --shot T:FILE       at virtual time T save FILE.png and FILE.txt (repeatable)\n"
    "  --trace FILE        one line per ball step\n"
    "  --sound-log FILE    one line per change of the speaker: <t ms> <hz, 0 for silence>\n"
    "  --wav FILE          the whole run's sound, 48 kHz mono 16-bit (with --until at most\n"
    "                      44739242, about 12 hours: all a WAV file holds)\n"
    "  --text-log FILE     every character written to the text screen\n"
    "  --check-levels FILE play each level of the level pack FILE until the ball leaves\n"
    "                      through a gap, each for at most --until ms of play; print a\n"
    "                      key file of the game that clears them (exit status 0), or say\n"
    "                      which were not cleared (1); see zubzab-sim(6)\n"
    "  --help              show this and exit\n"
    "  --version           show the version and exit\n"
    "KEY: a printable character as typed, or esc enter space comma tab backspace\n"
    "     left right up down home end pgup pgdn ins del f1..f12 ctrl-c ctrl-break,\n"
    "     or pause: the game stands still until the next key, which it does not get\n";

// ZUBZAB_VERSION has to be a string literal: the compiler joins it to its neighbours.
const char* const SimVersionText = "zubzab-sim " ZUBZAB_VERSION "\n";

namespace {

// Applies one option with its value; an error message when it is bad.
std::optional<std::string> Apply(SimOptions& options, const std::string& name, const std::string& value) {
    if (name == "--keys") {
        if (auto error = ParseKeyItems(value, options.Keys)) return "--keys: " + *error;
    } else if (name == "--keys-file") {
        std::optional<RecordedPack> pack;
        // Items go into the same options.Keys that --keys fills, so both options can be mixed in
        // one command.
        if (auto error = ReadKeyFile(value, options.Keys, &pack)) return "--keys-file: " + *error;
        options.KeyFiles.push_back(value);
        // Pushed even when the file names no pack: KeyFiles and KeyFilePacks are read with one
        // index, so entry i of each must belong to the same file.
        options.KeyFilePacks.push_back(std::move(pack));
    } else if (name == "--until") {
        const auto ms = ParseMs(value);
        if (!ms) return "--until: the time " + Quoted(value) + " " + WhyNotMs(value);
        options.UntilMs = *ms;
    } else if (name == "--warp") {
        const auto level = ParseMs(value);
        // The pack's own number of levels is checked once it is read.
        if (!level || *level < 1 || *level > 99) return "--warp: the level " + Quoted(value) + " is not a number from 1 to 99";
        // The limit of 99 also keeps the number well within an int.
        options.Warp = static_cast<int>(*level);
    } else if (name == "--shot") {
        // The first colon splits, so the file's name may hold others: "500:a:b" is the time 500
        // and the file "a:b".
        const auto colon = value.find(':');
        if (colon == std::string::npos) {
            // A bare number such as "500" is a good time without a file, and the message says so;
            // other text gets only the expected form.
            return "--shot " + Quoted(value) + (ParseMs(value) ? ": no file given" : "") + ", expected T:FILE";
        }
        const std::string time = value.substr(0, colon);
        const std::string file = value.substr(colon + 1);
        const auto ms = ParseMs(time);
        if (!ms) return "--shot " + Quoted(value) + ": the time " + Quoted(time) + " " + WhyNotMs(time);
        if (file.empty()) return "--shot " + Quoted(value) + ": no file given";
        options.Shots.push_back(ShotRequest{*ms, file});
    } else if (name == "--levels") {
        // An empty path means that the option was not given, so an empty value would otherwise be
        // dropped without a word.
        if (value.empty()) return "--levels: no file given";
        if (!options.LevelsPath.empty()) return "--levels is given twice";
        options.LevelsPath = value;
    } else {
        // Whatever name is left falls through to TextLogPath. A new option that takes a value
        // needs its own branch here as well as its entry in TakesValue, or its value ends up as
        // the text log's path.
        std::string* path = name == "--trace"          ? &options.TracePath
                            : name == "--sound-log"    ? &options.SoundLogPath
                            : name == "--wav"          ? &options.WavPath
                            : name == "--check-levels" ? &options.CheckLevelsPath
                                                       : &options.TextLogPath;
        if (value.empty()) return name + ": no file given";
        *path = value;
    }
    return std::nullopt;
}

// The options that come at most once: the scripts and the shots add up,
// but a second --until or --trace would silently take the first one's place.
bool Repeatable(const std::string& name) { return name == "--keys" || name == "--keys-file" || name == "--shot"; }

bool TakesValue(const std::string& name) {
    // Apply relies on this list: a name that is not in it is refused before it gets there.
    for (const char* known : {"--keys", "--keys-file", "--levels", "--until", "--warp", "--shot", "--trace", "--sound-log",
                              "--wav", "--text-log", "--check-levels"}) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only the first = splits, and only after "--": "--shot=5:a=b" has the value "5:a=b".
        // "--keys=" has an empty value, which is not the same as a missing one.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // With a value, as in "--help=x", this is passed over and ends as an unknown option. The
        // walk goes on after a plain --help, so a bad argument behind it is still an error.
        if ((name == "--help" || name == "-h") && !value) {
            parsed.Options.Help = true;
            continue;
        }
        if (name == "--version" && !value) {
            parsed.Options.Version = true;
            continue;
        }
        if (!TakesValue(name)) {
            parsed.Error = (name.starts_with("-") ? "unknown option " : "unexpected argument ") + Quoted(args[i]);
            return parsed;
        }
        // insert gives false in `second` for a name already there. The name has lost its value by
        // now, so "--until=5 --until 6" is caught too.
        if (!Repeatable(name) && !given.insert(name).second) {
            parsed.Error = name + " is given twice";
            return parsed;
        }
        if (!value) {
            if (i + 1 == args.size()) {
                parsed.Error = "option " + name + " needs a value";
                return parsed;
            }
            // The next argument is taken whatever it looks like, a leading "--" included, and the
            // step of i keeps it from being read as an option.
            value = args[++i];
        }
        if (auto error = Apply(parsed.Options, name, *value)) {
            parsed.Error = *error;
            return parsed;
        }
    }
    return parsed;
}
