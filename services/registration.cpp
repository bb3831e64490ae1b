// SPDX-License-Identifier: MIT
// Registration of the built-in driver and fonts. The data is checked
// before anything is kept, so a damaged blob gives a negative result and
// leaves what was registered before untouched.

#include "services/assets/asset_rules.h"
#include "services/service_scope.h"

// The assets' rules name the driver and mode the game enters.
static_assert(asset_rules::GameDriverNumber == CGA && asset_rules::GameMode == CGAC1);

int RegisterGraphDriver(std::span<const std::uint8_t> data) {
    auto driver = ParseDriver(data);
    if (!driver) {
        Graphics().Result = grInvalidDriver;
        return grInvalidDriver;
    }
    const int number = driver->Number;
    Graphics().Driver = std::move(*driver);
    return number;
}

int RegisterGraphFont(std::span<const std::uint8_t> data) {
    if (auto glyphs = ParseBitmapFont(data)) {
        Graphics().DefaultFontGlyphs = std::move(*glyphs);
        return DefaultFont;
    }
    auto font = ParseStrokeFont(data);
    auto& fonts = Graphics().Fonts;
    if (!font || font->Number <= DefaultFont || static_cast<std::size_t>(font->Number) >= fonts.size()) {
        Graphics().Result = grInvalidFont;
        return grInvalidFont;
    }
    const int number = font->Number;
    fonts[static_cast<std::size_t>(number)] = std::move(*font);
    return number;
}
