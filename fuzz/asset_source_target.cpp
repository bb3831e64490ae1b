// SPDX-License-Identifier: MIT
// The asset compiler under source text from the fuzzer: whatever it
// compiles, the loader must take, read back as the same blob, and the
// registration and drawing must then put to use without fault.

#include "fuzz/fuzz_targets.h"
#include "services/assets/assets.h"
#include "tools/assetc/asset_compiler.h"

std::optional<std::string> FuzzAssetSource(std::span<const std::uint8_t> data) {
    if (data.empty()) return std::nullopt;
    const auto kind = static_cast<AssetSource>(data[0] % 3);
    const std::string_view text(reinterpret_cast<const char*>(data.data() + 1), data.size() - 1);
    AssetBlob blob;
    try {
        switch (kind) {
            case AssetSource::Driver: blob = CompileDriverSource(text, "driver.txt"); break;
            case AssetSource::BitmapFont: blob = CompileBitmapFontSource(text, "font-8x8.txt"); break;
            case AssetSource::StrokeFont: blob = CompileStrokeFontSource(text, "font.txt"); break;
        }
    } catch (const SourceError& error) {
        if (error.Message.empty()) return "a source was refused without a message";
        return std::nullopt;
    }
    AssetBlob again;
    switch (kind) {
        case AssetSource::Driver: {
            const auto driver = ParseDriver(blob);
            if (!driver) return "the compiler made a driver that the loader refuses";
            again = EncodeDriver(*driver);
            break;
        }
        case AssetSource::BitmapFont: {
            const auto font = ParseBitmapFont(blob);
            if (!font) return "the compiler made a bitmap font that the loader refuses";
            again = EncodeBitmapFont(*font);
            break;
        }
        case AssetSource::StrokeFont: {
            const auto font = ParseStrokeFont(blob);
            if (!font) return "the compiler made a stroked font that the loader refuses";
            again = EncodeStrokeFont(*font);
            break;
        }
    }
    if (again != blob) return "what the loader read does not encode to the same blob";
    // Registered and used as the built-in ones are.
    static constexpr AssetInput use[] = {AssetInput::Driver, AssetInput::BitmapFont, AssetInput::StrokeFont};
    std::vector<std::uint8_t> tagged{static_cast<std::uint8_t>(use[static_cast<int>(kind)])};
    tagged.insert(tagged.end(), blob.begin(), blob.end());
    return FuzzAssets(tagged);
}
