// SPDX-License-Identifier: MIT
#pragma once
// The asset compiler: the readable sources in assets/ turned into the blobs
// that are compiled into the program. A source is read line by line, each
// value checked against the rules of services/assets/asset_rules.h as it
// is read, and the whole asset checked by the same rules as the parsers
// use before its blob is made; so whatever compiles, loads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A mistake in a source: its file, its line (0 for the file as a whole),
// its column where it is known (else 0), and what is wrong.
struct SourceError {
    std::string File;
    int Line = 0;
    std::string Message;
    int Column = 0;
};

using AssetBlob = std::vector<std::uint8_t>;

// Each compiles the text of one source, named `file` in its messages, into
// its blob; a mistake throws SourceError.
//
// driver NAME / number N / mode N NAME WxH, each mode followed by one line
// per colour: INDEX NAME... RR GG BB (two hex digits each).
AssetBlob CompileDriverSource(std::string_view text, const std::string& file);
// char X, then 8 rows of 8 cells: '#' ink, '.' paper; top row first.
AssetBlob CompileBitmapFontSource(std::string_view text, const std::string& file);
// font NAME / number N / cell-height N / cap-height N / baseline N, then
// char X ADVANCE and the character's strokes (see assets/font-sans.txt).
AssetBlob CompileStrokeFontSource(std::string_view text, const std::string& file);

// A level pack (services/assets/level_pack.h): every mistake it holds, in
// the order of the file; none when it parses. What it parses into goes
// into the program as data, and its text beside it.
std::vector<SourceError> LevelPackSourceErrors(std::string_view text, const std::string& file);

// The C++ file that holds the four blobs, and the level pack (which must
// parse) as its text and as data (services/builtin_assets.h).
std::string GeneratedAssetsFile(const AssetBlob& driver, const AssetBlob& bitmapFont, const AssetBlob& sans,
                                const AssetBlob& litt, std::string_view levelPack);
