// SPDX-License-Identifier: MIT
// The output-file rules under paths from the fuzzer, in a scratch
// directory that holds one of each kind of thing a path can name: a
// regular file, a directory, a link to the file, a link to nothing and a
// write-protected file. Nothing is written outside it: the paths are made
// of names of that directory only.
//
// What must hold: looking at a path (OutputPathProblem, PlaceOf) changes
// nothing; a file not committed leaves everything as it was; a path without
// a problem can be written, and afterwards it reads back what was written
// and nothing else changed but the one file it names (a link stays a
// link); two paths of one place are one file; a file it writes over is one
// that WritesOver saw it would.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/output_file.h"
#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

// The names a path is made of; "d/.." comes back to the scratch directory.
constexpr const char* Names[] = {"a", "new", "d", "l", "x", "r", ".", "d/..", "d/b"};
// The regular files among them, as inputs.
constexpr const char* Inputs[] = {"a", "d/b", "r"};

struct Entry {
    fs::file_type Type;
    std::string Contents;  // a regular file's, or a link's target
    bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Tree Snapshot(const fs::path& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_type type = entry.symlink_status().type();
        std::string contents;
        if (type == fs::file_type::regular) contents = Read(entry.path());
        if (type == fs::file_type::symlink) contents = fs::read_symlink(entry.path()).string();
        tree[entry.path().lexically_relative(root).string()] = Entry{type, contents};
    }
    return tree;
}

// The scratch directory, made afresh for each input.
class Scratch {
public:
    Scratch() : root_(fs::temp_directory_path() / ("zubzab-fuzz-outputs-" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "d");
        std::ofstream(root_ / "a") << "A";
        std::ofstream(root_ / "d" / "b") << "B";
        std::ofstream(root_ / "r") << "R";
        fs::permissions(root_ / "r", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::create_symlink("a", root_ / "l");
        fs::create_symlink("nowhere", root_ / "x");
    }
    ~Scratch() { fs::remove_all(root_); }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// The paths an input names: byte by byte, a name or the end of a path.
std::vector<std::string> PathsOf(std::span<const std::uint8_t> data, const fs::path& root) {
    std::vector<std::string> paths;
    std::string path = root.string();
    for (const std::uint8_t byte : data) {
        const std::size_t pick = byte % (std::size(Names) + 1);
        if (pick == std::size(Names)) {
            paths.push_back(path);
            path = root.string();
            if (paths.size() == 6) break;
        } else {
            path += "/";
            path += Names[pick];
        }
    }
    if (path != root.string() && paths.size() < 6) paths.push_back(path);
    return paths;
}

std::optional<std::string> Check(const fs::path& root, const std::vector<std::string>& paths) {
    // The places as a run finds them, before it writes anything.
    std::vector<OutputPlace> places;
    for (const std::string& path : paths) places.push_back(PlaceOf(path));
    std::map<std::size_t, std::string> written;  // path index: its bytes
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        const Tree before = Snapshot(root);
        const auto problem = OutputPathProblem(path);
        PlaceOf(path);
        if (Snapshot(root) != before) return "looking at " + path + " changed the directory";
        {
            OutputFile dropped(path);
            dropped.Write("never committed");
            dropped.Finish();
        }
        if (Snapshot(root) != before) return "a file of " + path + " that was not committed changed the directory";
        if (problem) continue;

        // The regular files the run might have read: writing over one is
        // what WritesOver must have seen coming.
        std::vector<std::pair<std::string, bool>> inputs;
        for (const char* input : Inputs) {
            const std::string inputPath = (root / input).string();
            inputs.emplace_back(inputPath, WritesOver(path, inputPath));
        }
        const std::string bytes = "written " + std::to_string(i);
        OutputFile file(path);
        file.Write(bytes);
        if (!file.Finish() || !file.Commit()) return path + " has no problem but could not be written: " + file.Error();
        if (Read(path) != bytes) return path + " does not read back what was written";
        const Tree after = Snapshot(root);
        int changed = 0;
        for (const auto& [name, entry] : after) {
            const auto old = before.find(name);
            if (old == before.end() || !(old->second == entry)) ++changed;
            if (old != before.end() && old->second.Type == fs::file_type::symlink && entry.Type != fs::file_type::symlink) {
                return "writing " + path + " replaced the link " + name;
            }
        }
        for (const auto& [name, entry] : before) {
            if (!after.contains(name)) return "writing " + path + " removed " + name;
        }
        if (changed != 1) return "writing " + path + " changed " + std::to_string(changed) + " entries, not one";
        for (const auto& [input, over] : inputs) {
            if (!over && Read(input) == bytes) return "writing " + path + " wrote over " + input + " unforeseen";
        }
        // One place is one file, and two places are two: a run that took
        // them for two would write one file twice over.
        for (auto& [j, earlier] : written) {
            const bool samePlace = places[j] == places[i];
            if (samePlace && Read(paths[j]) != bytes) return paths[j] + " and " + path + " are one place but two files";
            if (!samePlace && Read(paths[j]) != earlier) return paths[j] + " and " + path + " are two places but one file";
            if (samePlace) earlier = bytes;
        }
        written[i] = bytes;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FuzzOutputPaths(std::span<const std::uint8_t> data) {
    const Scratch scratch;
    return Check(scratch.Root(), PathsOf(data, scratch.Root()));
}
