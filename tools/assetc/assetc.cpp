// assetc: turns the readable asset sources into checked blobs compiled into
// the program.
//
//   assetc OUT.cpp DRIVER.txt FONT-8x8.txt SANS.txt LITT.txt
//
// A mistake in a source stops the build with "file:line: error: ..." and
// exit status 1; the output file is then left as it was. It is written by
// the rule of cli/output_file.h: beside its name, and moved into place
// whole.

#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/output_file.h"
#include "cli/quoted.h"
#include "services/assets/assets.h"
#include "tools/assetc/asset_compiler.h"

namespace {

std::string ReadSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) throw SourceError{path, 0, "cannot open the file"};
    return text.str();
}

AssetBlob Compile(const std::function<AssetBlob(std::string_view, const std::string&)>& compile,
                  const std::string& path) {
    return compile(ReadSource(path), path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: assetc OUT.cpp DRIVER.txt FONT-8x8.txt SANS.txt LITT.txt\n";
        return 2;
    }
    const std::string out = argv[1];
    try {
        if (auto problem = OutputPathProblem(out)) throw SourceError{out, 0, Quoted(out) + " " + *problem};
        const AssetBlob driver = Compile(CompileDriverSource, argv[2]);
        const AssetBlob bitmap = Compile(CompileBitmapFontSource, argv[3]);
        const AssetBlob sans = Compile(CompileStrokeFontSource, argv[4]);
        const AssetBlob litt = Compile(CompileStrokeFontSource, argv[5]);
        // Registered under one number, the second would take the first's place.
        if (ParseStrokeFont(sans)->Number == ParseStrokeFont(litt)->Number) {
            throw SourceError{argv[5], 0, "font number " + std::to_string(ParseStrokeFont(litt)->Number) +
                                              " is already " + argv[4] + "'s; each font needs a number of its own"};
        }
        if (auto failure = WriteOutputFile(out, GeneratedAssetsFile(driver, bitmap, sans, litt))) {
            throw SourceError{out, 0, *failure};
        }
    } catch (const SourceError& e) {
        std::cerr << e.File;
        if (e.Line > 0) std::cerr << ":" << e.Line;
        std::cerr << ": error: " << e.Message << "\n";
        return 1;
    }
    return 0;
}
