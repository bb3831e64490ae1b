// SPDX-License-Identifier: MIT
// The ten levels: the pack that the asset compiler checked, parsed once.
#include <cstdio>
#include <cstdlib>

#include "services/builtin_assets.h"

std::shared_ptr<const LevelPack> BuiltInLevelPack() {
    static const std::shared_ptr<const LevelPack> pack = [] {
        ParsedLevelPack parsed = ParseLevelPack(BuiltInLevelPackText());
        if (!parsed.Pack) {
            // Only a build that skipped the compiler's check gets here.
            for (const LevelPackError& error : parsed.Errors) {
                std::fprintf(stderr, "zubzab: the built-in levels: %s\n", LevelPackErrorText(error).c_str());
            }
            std::abort();
        }
        return std::make_shared<const LevelPack>(std::move(*parsed.Pack));
    }();
    return pack;
}
