#include "machine/frame.h"

void CaptureFrame(const Machine& machine, Frame& frame) {
    if (machine.Mode == VideoMode::Graphics) {
        auto* screen = std::get_if<GraphicsScreen>(&frame.Screen);
        if (screen == nullptr) screen = &frame.Screen.emplace<GraphicsScreen>();
        screen->Palette = machine.Palette;
        screen->Pixels = machine.Framebuffer;
    } else {
        auto* screen = std::get_if<TextScreen>(&frame.Screen);
        if (screen == nullptr) screen = &frame.Screen.emplace<TextScreen>();
        screen->Cells = machine.Text;
        screen->CursorColumn = machine.CursorColumn;
        screen->CursorRow = machine.CursorRow;
    }
    frame.Generation = machine.VideoGeneration;
}

Frame FrameOf(const Machine& machine) {
    Frame frame;
    CaptureFrame(machine, frame);
    return frame;
}

TextScreen TextScreenOf(const Machine& machine) {
    return TextScreen{machine.Text, machine.CursorColumn, machine.CursorRow};
}
