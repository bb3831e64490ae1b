// SPDX-License-Identifier: MIT
// The graphics library itself: entering the mode, the error result, the
// screen size, clearing, and the drawing colour.

#include "machine/machine.h"
#include "services/service_scope.h"

void InitGraph(int driver, int mode, std::string_view /*driverPath*/) {
    GraphicsLibrary& library = Graphics();
    // The driver is built in: the path where a driver file would be is unused.
    if (!library.Driver) {
        library.Result = grFileNotFound;
        return;
    }
    if (driver != library.Driver->Number) {
        library.Result = grInvalidDriver;
        return;
    }
    const auto& modes = library.Driver->Modes;
    if (mode < 0 || mode >= static_cast<int>(modes.size())) {
        library.Result = grInvalidMode;
        return;
    }
    const DriverMode& chosen = modes[static_cast<std::size_t>(mode)];
    // The screen's pixels have one shape; a mode of another one can't be shown.
    if (chosen.Width != ScreenWidth || chosen.Height != ScreenHeight || chosen.Colours != 4) {
        library.Result = grInvalidMode;
        return;
    }
    Machine& machine = TheMachine();
    machine.Mode = VideoMode::Graphics;
    machine.Palette = chosen.Palette;
    machine.Pixels.fill(0);
    machine.GraphicsTexts.clear();
    machine.VideoChanged();
    library.Drawing = DrawingState{};
    library.Mode = mode;
    library.Active = true;
    library.Result = grOk;
}

int GraphResult() {
    const int result = Graphics().Result;
    Graphics().Result = grOk;
    return result;
}

int GetMaxX() { return ScreenWidth - 1; }
int GetMaxY() { return ScreenHeight - 1; }

void ClearViewPort() {
    TheMachine().Pixels.fill(0);
    TheMachine().GraphicsTexts.clear();
    TheMachine().VideoChanged();
}

void SetColor(int color) {
    if (color < 0 || color > 3) {
        Graphics().Result = grError;
        return;
    }
    Graphics().Drawing.Color = color;
}

int GetColor() { return Graphics().Drawing.Color; }
