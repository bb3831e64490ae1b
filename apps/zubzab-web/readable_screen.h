// SPDX-License-Identifier: MIT
#pragma once
// The screen in words for the page's screen readers: the page reads it
// between the game's waits and speaks what changed. A text screen reads as
// its lines; a graphics screen as the texts written on it (the title's
// prompt, the lives line, "Continue? [Y/N]"), and the playfield also says
// its level, which is not written on it.

#include <string>

#include "machine/machine.h"

class ReadableScreen {
public:
    // The machine of the run that is alive; one at a time.
    explicit ReadableScreen(const Machine& machine);
    ~ReadableScreen();
    ReadableScreen(const ReadableScreen&) = delete;
    ReadableScreen& operator=(const ReadableScreen&) = delete;

    // The screen's lines, down to the last with something on it.
    const std::string& Text();

    // The one the page reads, or null between runs.
    static ReadableScreen* Current();

private:
    const std::string& GraphicsText();

    const Machine& machine_;
    std::string text_;
};
