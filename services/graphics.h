// SPDX-License-Identifier: MIT
#pragma once
// Graphics services: a software rasteriser over the machine's 320x200
// screen of colour numbers 0..3, with one drawing state (colour, line
// style, fill, text style) that later drawing relies on. Everything is
// clipped to the screen. The ball in play sees only these pixels, so the
// exact pixels drawn here are the game's physics.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Drivers and modes.
constexpr int CGA = 1;
constexpr int CGAC0 = 0;
constexpr int CGAC1 = 1;
constexpr int CGAC2 = 2;
constexpr int CGAC3 = 3;
constexpr int CGAHi = 4;

// Results of GraphResult.
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grInvalidMode = -10;
constexpr int grError = -11;
constexpr int grFontNotFound = -8;
constexpr int grInvalidFont = -13;
constexpr int grInvalidFontNum = -14;

// Line styles and thicknesses.
constexpr int SolidLn = 0;
constexpr int DottedLn = 1;
constexpr int CenterLn = 2;
constexpr int DashedLn = 3;
constexpr int UserBitLn = 4;
constexpr int NormWidth = 1;
constexpr int ThickWidth = 3;

// Fill patterns; UserFill is what SetFillPattern selects.
constexpr int EmptyFill = 0;
constexpr int SolidFill = 1;
constexpr int LineFill = 2;
constexpr int LtSlashFill = 3;
constexpr int SlashFill = 4;
constexpr int BkSlashFill = 5;
constexpr int LtBkSlashFill = 6;
constexpr int HatchFill = 7;
constexpr int XHatchFill = 8;
constexpr int InterleaveFill = 9;
constexpr int WideDotFill = 10;
constexpr int CloseDotFill = 11;
constexpr int UserFill = 12;

// Fonts and text directions.
constexpr int DefaultFont = 0;
constexpr int SmallFont = 2;
constexpr int SansSerifFont = 3;
constexpr int HorizDir = 0;
constexpr int VertDir = 1;

// PutImage modes.
constexpr int CopyPut = 0;
constexpr int XorPut = 1;
constexpr int OrPut = 2;
constexpr int AndPut = 3;
constexpr int NotPut = 4;

using FillPatternType = std::array<std::uint8_t, 8>;

// A captured rectangle of colour numbers, row by row.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
    bool operator==(const Image&) const = default;
};

// Registration of the built-in driver and fonts, from their compiled-in
// data. The data is checked (format, version, sizes, checksum, and what the
// game needs of it); the result is the driver or font number, or negative
// when it is invalid. A font is a stroked font, or the 8x8 bitmap font,
// which becomes DefaultFont's glyphs (font number 0).
int RegisterGraphDriver(std::span<const std::uint8_t> data);
int RegisterGraphFont(std::span<const std::uint8_t> data);

// Enters the mode: clears the screen and resets every drawing setting.
// Works again and again while the mode is active.
void InitGraph(int driver, int mode, std::string_view driverPath);
int GraphResult();  // the last error, reset to grOk by reading it
int GetMaxX();
int GetMaxY();

void ClearViewPort();
void SetColor(int color);
int GetColor();
void SetLineStyle(int style, unsigned pattern, int thickness);
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void SetFillStyle(int pattern, int color);
void SetFillPattern(const FillPatternType& pattern, int color);
void Bar(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void FloodFill(int x, int y, int border);
void SetTextStyle(int font, int direction, int size);
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);
void GetImage(int x1, int y1, int x2, int y2, Image& image);
void PutImage(int x, int y, const Image& image, int mode);
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);
