// SPDX-License-Identifier: MIT
// Writes the fuzzers' starting corpora from the real thing: the built-in
// driver and fonts, the key scripts of the test fixtures, and key
// timelines that start a game on every level or clear a level by play.
//
//   zubzab-fuzz-seeds DIR    (fills DIR/key_timeline, DIR/assets, DIR/key_script, ...)

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "services/assets/asset_format.h"
#include "services/builtin_assets.h"
#include "hosts/common/key_script.h"

namespace {

namespace fs = std::filesystem;

bool Write(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool Write(const fs::path& file, std::string_view text) {
    return Write(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> Tagged(AssetInput input, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> tagged{static_cast<std::uint8_t>(input)};
    tagged.insert(tagged.end(), bytes.begin(), bytes.end());
    return tagged;
}

std::span<const std::uint8_t> Payload(std::span<const std::uint8_t> blob) {
    return blob.subspan(asset_format::HeaderSize, blob.size() - asset_format::HeaderSize - asset_format::TrailerSize);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zubzab-fuzz-seeds DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    std::error_code error;
    for (const char* sub : {"key_timeline", "assets", "key_script", "asset_sources", "output_paths", "level_pack"}) {
        fs::create_directories(dir / sub, error);
    }
    bool ok = !error;

    const struct {
        const char* Name;
        std::span<const std::uint8_t> Blob;
        AssetInput Raw, Sealed;
    } assets[] = {
        {"driver", BuiltInCgaDriver(), AssetInput::Driver, AssetInput::SealedDriver},
        {"bitmap", BuiltInBitmapFontData(), AssetInput::BitmapFont, AssetInput::SealedBitmapFont},
        {"sans", BuiltInSansFont(), AssetInput::StrokeFont, AssetInput::SealedStrokeFont},
        {"litt", BuiltInLittFont(), AssetInput::StrokeFont, AssetInput::SealedStrokeFont},
    };
    for (const auto& asset : assets) {
        ok &= Write(dir / "assets" / (std::string(asset.Name) + "-blob"), Tagged(asset.Raw, asset.Blob));
        ok &= Write(dir / "assets" / (std::string(asset.Name) + "-payload"), Tagged(asset.Sealed, Payload(asset.Blob)));
    }

    // The asset sources as they are, each after its kind.
    const struct {
        const char* File;
        AssetSource Kind;
    } sources[] = {{"cga-driver.txt", AssetSource::Driver},
                   {"font-8x8.txt", AssetSource::BitmapFont},
                   {"font-sans.txt", AssetSource::StrokeFont},
                   {"font-litt.txt", AssetSource::StrokeFont}};
    for (const auto& source : sources) {
        const std::string text = ReadFile(fs::path(ZUBZAB_SOURCE_DIR) / "assets" / source.File);
        ok &= Write(dir / "asset_sources" / source.File, std::string(1, static_cast<char>(source.Kind)) + text);
    }
    // Paths of each kind: the file, a new one, the directory, the links,
    // the write-protected file, and the same place by two names (see
    // Names in output_paths_target.cpp; 9 ends a path).
    const std::vector<std::vector<std::uint8_t>> paths = {
        {0, 9, 3, 9, 7, 0}, {1, 9, 7, 1, 9, 4}, {2, 9, 8, 9, 2, 7, 8}, {5, 9, 6, 0, 9, 4}};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ok &= Write(dir / "output_paths" / ("paths-" + std::to_string(i)), std::span<const std::uint8_t>(paths[i]));
    }

    // The fixtures, as scripts and as timelines; each names its warp.
    const fs::path fixtures = fs::path(ZUBZAB_SOURCE_DIR) / "tests" / "fixtures";
    for (const auto& entry : fs::directory_iterator(fixtures, error)) {
        if (entry.path().extension() != ".keys") continue;
        const std::string text = ReadFile(entry.path());
        ok &= Write(dir / "key_script" / entry.path().filename(), text);
        std::vector<ScheduledKey> keys;
        if (ParseKeyFile(text, keys)) continue;
        const auto warpAt = text.find("--warp ");
        const int warp = warpAt == std::string::npos ? 1 : std::stoi(text.substr(warpAt + 7));
        ok &= Write(dir / "key_timeline" / entry.path().stem(), KeyTimelineBytes(warp, keys));
    }
    const char* scripts[] = {
        "100:x,1000:x,2000:left,2100:right,2200:K,2300:M,9000:esc,9500:n",
        "500:esc,500:K 600:ctrl-break\t700:f12,800:comma,900:space,1000:ctrl-c",
        "# a comment\n100:#\n200:a # another\n\n300:Y,\r\n400:pgdn",
    };
    for (std::size_t i = 0; i < std::size(scripts); ++i) {
        ok &= Write(dir / "key_script" / ("example-" + std::to_string(i)), std::string_view(scripts[i]));
    }
    // Every level started, steered, abandoned, the prompt answered both ways,
    // and the title left.
    for (int warp = 1; warp <= 10; ++warp) {
        std::vector<ScheduledKey> keys;
        ParseKeyItems("100:x,1000:right,3000:K,4000:M,6000:esc,7000:y,8000:x,9000:esc,10000:N,11000:esc", keys);
        ok &= Write(dir / "key_timeline" / ("warp-" + std::to_string(warp)), KeyTimelineBytes(warp, keys));
    }
    // The ten levels as their pack, and a small pack of every word.
    ok &= Write(dir / "level_pack" / "zubzab.pack", BuiltInLevelPackText());
    ok &= Write(dir / "level_pack" / "every-word.pack",
                std::string_view("pack \"Words\"\nlevel\nSetColor 3\nSetLineStyle UserBitLn 255 ThickWidth\n"
                                 "SetFillStyle XHatchFill 1\nSetTextStyle SansSerifFont HorizDir 10\nLine -1000 0 1000 199\n"
                                 "Rectangle 1 1 318 198\nBar 0 0 319 199\nCircle 160 100 1000\nFloodFill 160 100 3\n"
                                 "OutTextXY centre 40 \"W \\\"#\\\\\"\nCutGoalGap -1000\n"
                                 "Obstacle 70 1000 -1000 0 left\nObstacle 199 0 0 0 right\nlevel\n"));
    if (!ok) {
        std::cerr << "zubzab-fuzz-seeds: could not write every seed to " << dir << "\n";
        return 1;
    }
    return 0;
}
