// SPDX-License-Identifier: MIT
// A level pack read from a file: apart from the parser, so that a program
// that only parses (the page) takes in no file reading.
#include "cli/input_file.h"
#include "services/assets/level_pack.h"

LevelPackFile ReadLevelPackFile(const std::string& path) {
    LevelPackFile file;
    std::string text;
    if (auto error = ReadInputFile(path, text, {.MaxBytes = level_pack::MaxFileBytes, .What = "a level pack"})) {
        file.Errors.push_back(*error);
        return file;
    }
    ParsedLevelPack parsed = ParseLevelPack(text);
    for (const LevelPackError& error : parsed.Errors) file.Errors.push_back(LevelPackErrorText(error));
    file.Pack = std::move(parsed.Pack);
    return file;
}
