// SPDX-License-Identifier: MIT
#include "apps/zubzab-web/readable_screen.h"

#include <emscripten.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "game/state.h"
#include "hosts/common/frame_text.h"
#include "machine/frame.h"

namespace {

// Gives the page the running game's text screen as a C string. The constructor registers its
// object here, the exported function looks it up, and Text rebuilds the lines from the machine at
// each call.
ReadableScreen* current = nullptr;

// The playfield is the screen with the lives line under it.
constexpr std::string_view LivesLineStart = "Lives left : ";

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
    if (machine_.Mode != VideoMode::Text) return GraphicsText();
    const std::vector<std::string> lines = TextFrameLines(TextFrameOf(machine_));
    std::size_t used = lines.size();
    while (used > 0 && lines[used - 1].empty()) --used;
    for (std::size_t i = 0; i < used; ++i) {
        text_ += lines[i];
        text_ += '\n';
    }
    return text_;
}

const std::string& ReadableScreen::GraphicsText() {
    const std::vector<std::string>& texts = machine_.GraphicsTexts;
    const bool playfield = std::any_of(texts.begin(), texts.end(),
                                       [](const std::string& text) { return text.starts_with(LivesLineStart); });
    // The game moves on to the next level as it clears the playfield, with
    // no wait in between in which the page could read it.
    if (playfield) text_ = "Level " + std::to_string(Game.Level) + '\n';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A text drawn again over itself (the title's edge) is read once.
        if (i > 0 && texts[i] == texts[i - 1]) continue;
        text_ += texts[i];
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
