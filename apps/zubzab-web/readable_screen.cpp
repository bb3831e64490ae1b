// SPDX-License-Identifier: MIT
#include "apps/zubzab-web/readable_screen.h"

#include <emscripten.h>

#include <stdexcept>

#include "hosts/common/frame_text.h"
#include "machine/frame.h"

namespace {

// Gives the page the running game's text screen as a C string. The constructor registers its
// object here, the exported function looks it up, and Text rebuilds the lines from the machine at
// each call.
ReadableScreen* current = nullptr;

}  // namespace

ReadableScreen::ReadableScreen(const Machine& machine) : machine_(machine) {
    // Thrown before the assignment, so the object already registered stays current.
    if (current != nullptr) throw std::logic_error("one readable screen at a time");
    current = this;
}

ReadableScreen::~ReadableScreen() { current = nullptr; }

ReadableScreen* ReadableScreen::Current() { return current; }

const std::string& ReadableScreen::Text() {
    text_.clear();
    if (machine_.Mode != VideoMode::Text) return text_;
    const std::vector<std::string> lines = TextFrameLines(TextFrameOf(machine_));
    std::size_t used = lines.size();
    while (used > 0 && lines[used - 1].empty()) --used;
    for (std::size_t i = 0; i < used; ++i) {
        text_ += lines[i];
        text_ += '\n';
    }
    return text_;
}

// The page calls it between the game's waits.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zubzab_web_screen_text() {
    ReadableScreen* screen = ReadableScreen::Current();
    // The pointer is into the object's own buffer: it holds only until the next Text call or the
    // object's end.
    return screen == nullptr ? "" : screen->Text().c_str();
}
