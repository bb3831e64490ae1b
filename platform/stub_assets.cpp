// STUB: placeholder so the skeleton links. Replaced by the asset parsers,
// the registration and the text drawing.
#include "platform/graphics_state.h"

// The bytes passed in are ignored: each call builds the same description, with modes CGAC0 to
// CGAC3 at indexes 0 to 3, and replaces the whole Driver entry, so repeated calls don't pile up
// modes.
int RegisterGraphDriver(std::span<const std::uint8_t>) {
    DriverDescription cga;
    cga.Name = "CGA";
    cga.Number = CGA;
    for (int palette = 0; palette < 4; ++palette) {
        DriverMode mode;
        mode.Name = "CGAC" + std::to_string(palette);
        mode.Width = 320;
        mode.Height = 200;
        mode.Colours = 4;
        // The four modes differ only in name; they share this one palette.
        mode.Palette = {Rgb{0, 0, 0}, Rgb{0x55, 0xFF, 0xFF}, Rgb{0xFF, 0x55, 0xFF}, Rgb{0xFF, 0xFF, 0xFF}};
        cga.Modes.push_back(mode);
    }
    Graphics().Driver = cga;
    return CGA;
}
int RegisterGraphFont(std::span<const std::uint8_t>) { return 0; }
void SetTextStyle(int, int, int) {}
void OutTextXY(int, int, std::string_view) {}
// Counts 8 pixels a byte whatever text style was set, so "Halt" measures 32.
int TextWidth(std::string_view text) { return static_cast<int>(text.size()) * 8; }
int TextHeight(std::string_view) { return 8; }

// Codes outside First..Last share one blank glyph. It is static because the caller gets a
// reference that must outlive the call.
const std::array<std::uint8_t, 8>& BitmapFont::Glyph(unsigned char c) const {
    static const std::array<std::uint8_t, 8> blank{};
    if (c < First || c > Last) return blank;
    return Glyphs[c - First];
}
// Out-of-range codes fall back to the first glyph here, not to a blank one.
const StrokeGlyph& StrokeFont::Glyph(unsigned char c) const {
    if (c < BitmapFont::First || c > BitmapFont::Last) return Glyphs[0];
    return Glyphs[c - BitmapFont::First];
}
std::optional<DriverDescription> ParseDriver(std::span<const std::uint8_t>) { return std::nullopt; }
std::optional<BitmapFont> ParseBitmapFont(std::span<const std::uint8_t>) { return std::nullopt; }
std::optional<StrokeFont> ParseStrokeFont(std::span<const std::uint8_t>) { return std::nullopt; }
std::span<const std::uint8_t> BuiltInCgaDriver() { return {}; }
std::span<const std::uint8_t> BuiltInBitmapFontData() { return {}; }
std::span<const std::uint8_t> BuiltInSansFont() { return {}; }
std::span<const std::uint8_t> BuiltInLittFont() { return {}; }
// Built on the first call and shared by all callers.
const BitmapFont& TheBitmapFont() { static BitmapFont font; return font; }
