// STUB: placeholder so the skeleton links. Replaced by the rasteriser.
#include "platform/graphics_state.h"

// Created on first use and kept until the program ends, so the Driver that RegisterGraphDriver
// stores here is seen by later callers.
GraphicsLibrary& Graphics() { static GraphicsLibrary library; return library; }
void InitGraph(int, int, std::string_view) {}
int GraphResult() { return grOk; }
// The largest valid coordinate, not the size: a width of 320 gives 319.
int GetMaxX() { return ScreenWidth - 1; }
int GetMaxY() { return ScreenHeight - 1; }
void ClearViewPort() {}
void SetColor(int) {}
int GetColor() { return 0; }
void SetLineStyle(int, unsigned, int) {}
void Line(int, int, int, int) {}
void Rectangle(int, int, int, int) {}
void SetFillStyle(int, int) {}
void SetFillPattern(const FillPatternType&, int) {}
void Bar(int, int, int, int) {}
void Circle(int, int, int) {}
void FloodFill(int, int, int) {}
// The Image is left exactly as the caller passed it.
void GetImage(int, int, int, int, Image&) {}
void PutImage(int, int, const Image&, int) {}
void PutPixel(int, int, int) {}
int GetPixel(int, int) { return 0; }
