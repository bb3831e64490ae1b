// The 8x8 font: the text screen's characters and the graphics services'
// DefaultFont are the same glyphs, as on the PC.
#include <cstdio>
#include <cstdlib>

#include "services/builtin_assets.h"

const BitmapFont& TheBitmapFont() {
    static const BitmapFont font = [] {
        auto parsed = ParseBitmapFont(BuiltInBitmapFontData());
        if (!parsed) {
            // Only a broken build gets here: the blob is made by assetc.
            std::fputs("zubzab: the built-in 8x8 font is damaged\n", stderr);
            std::abort();
        }
        return *parsed;
    }();
    return font;
}
