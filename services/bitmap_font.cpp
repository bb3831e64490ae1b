// SPDX-License-Identifier: MIT
// The 8x8 font: the text screen's characters and the graphics services'
// DefaultFont are the same glyphs, as on the PC.
#include "services/builtin_assets.h"

const BitmapFont& TheBitmapFont() {
    // Damaged (only a broken build makes it so) it shows blank cells: the
    // game registers the same data before it draws, and ends then with its
    // own message.
    static const BitmapFont font = ParseBitmapFont(BuiltInBitmapFontData()).value_or(BitmapFont{});
    return font;
}
