// SPDX-License-Identifier: MIT
// Every PNG the project ships or shows, as the build and the scripts make
// them: the desktop icons in the build tree, the page's icons and the
// README's screenshots. Each is a whole PNG, and compressed: smaller than
// the rows of pixels it holds, which stored deflate blocks never are.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_reader.h"

namespace {

namespace fs = std::filesystem;

struct ShippedFolder {
    const char* Name;
    fs::path Folder;
    std::size_t Files;  // how many PNG files it holds, below it
};

void PrintTo(const ShippedFolder& c, std::ostream* os) { *os << c.Name; }

const ShippedFolder ShippedFolders[] = {
    {"DesktopIcons", fs::path(ZUBZAB_BINARY_DIR) / "icons", 6},
    {"PageIcons", fs::path(ZUBZAB_SOURCE_DIR) / "apps/zubzab-web/icons", 3},
    {"Screenshots", fs::path(ZUBZAB_SOURCE_DIR) / "docs", 2},
};

std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedPngs : public ::testing::TestWithParam<ShippedFolder> {};

TEST_P(ShippedPngs, AreWholeAndCompressed) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(GetParam().Folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    }
    EXPECT_EQ(files.size(), GetParam().Files) << "PNG files in " << GetParam().Folder;
    for (const fs::path& file : files) {
        std::string fault;
        const auto png = ReadPng(Bytes(file), fault);
        if (!png) {
            ADD_FAILURE() << file << ": " << fault;
            continue;
        }
        EXPECT_LT(png->Bytes, png->ScanlineBytes())
            << file << ": " << png->Bytes << " bytes for " << png->ScanlineBytes() << " bytes of rows";
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, ShippedPngs, ::testing::ValuesIn(ShippedFolders),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
