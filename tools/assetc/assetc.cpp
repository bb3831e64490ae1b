// SPDX-License-Identifier: MIT
// assetc: turns the readable asset sources into checked blobs compiled into
// the program.
//
//   assetc OUT.cpp DRIVER.txt FONT-8x8.txt SANS.txt LITT.txt LEVELS.pack
//
// A mistake in a source stops the build with "file:line: error: ..." (the
// level pack says "file:line:column: error: ..." for each of its mistakes)
// and exit status 1; the output file is then left as it was. An output that is
// one of the sources is refused with status 2 before anything is read. It is written by
// the rule of cli/output_file.h: beside its name, and moved into place
// whole.

#include <climits>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/quoted.h"
#include "services/assets/assets.h"
#include "tools/assetc/asset_compiler.h"

namespace {

constexpr int Mistake = 1;
constexpr int BadArguments = 2;

std::string ReadSource(const std::string& path) {
    std::string text;
    if (auto error = ReadInputFile(path, text, {.What = "an asset source"})) throw SourceError{path, 0, *error};
    return std::string(WithoutByteOrderMark(text));
}

AssetBlob Compile(const std::function<AssetBlob(std::string_view, const std::string&)>& compile,
                  const std::string& path) {
    return compile(ReadSource(path), path);
}

// "file:line: error: ...", the file escaped but whole, as editors read it.
void Report(const SourceError& e) {
    std::cerr << Escaped(e.File, PATH_MAX);
    if (e.Line > 0) std::cerr << ":" << e.Line;
    if (e.Line > 0 && e.Column > 0) std::cerr << ":" << e.Column;
    std::cerr << ": error: " << e.Message << "\n";
}

// The output may be none of the sources, by any name.
std::optional<std::string> OutputOverSource(const std::vector<std::string>& args) {
    const std::vector<NamedPath> output = {{"the output " + Quoted(args[0]), args[0]}};
    std::vector<NamedPath> sources;
    for (std::size_t i = 1; i < 6; ++i) sources.push_back({"the source " + Quoted(args[i]), args[i]});
    return OutputOverInputProblem(output, sources);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    if (args.size() != 6) {
        std::cerr << "usage: assetc OUT.cpp DRIVER.txt FONT-8x8.txt SANS.txt LITT.txt LEVELS.pack\n";
        return BadArguments;
    }
    const std::string& out = args[0];
    if (auto problem = OutputOverSource(args)) {
        Report({out, 0, *problem});
        return BadArguments;
    }
    try {
        if (auto problem = OutputPathProblem(out)) throw SourceError{out, 0, Quoted(out) + " " + *problem};
        const AssetBlob driver = Compile(CompileDriverSource, args[1]);
        const AssetBlob bitmap = Compile(CompileBitmapFontSource, args[2]);
        const AssetBlob sans = Compile(CompileStrokeFontSource, args[3]);
        const AssetBlob litt = Compile(CompileStrokeFontSource, args[4]);
        // Registered under one number, the second would take the first's place.
        if (ParseStrokeFont(sans)->Number == ParseStrokeFont(litt)->Number) {
            throw SourceError{args[4], 0, "font number " + std::to_string(ParseStrokeFont(litt)->Number) +
                                              " is already " + Quoted(args[3]) + "'s; each font needs a number of its own"};
        }
        const std::string levels = ReadSource(args[5]);
        const std::vector<SourceError> levelErrors = LevelPackSourceErrors(levels, args[5]);
        if (!levelErrors.empty()) {
            for (const SourceError& error : levelErrors) Report(error);
            return Mistake;
        }
        if (auto failure = WriteOutputFile(out, GeneratedAssetsFile(driver, bitmap, sans, litt, levels))) {
            throw SourceError{out, 0, *failure};
        }
    } catch (const SourceError& e) {
        Report(e);
        return Mistake;
    }
    return 0;
}
