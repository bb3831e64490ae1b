// SPDX-License-Identifier: MIT
#pragma once
// The text screen for the page's screen readers: the page reads it between
// the game's waits and speaks what changed. The graphics screens are
// pictures, and read as nothing.

#include <string>

#include "machine/machine.h"

class ReadableScreen {
public:
    // The machine of the run that is alive; one at a time.
    explicit ReadableScreen(const Machine& machine);
    ~ReadableScreen();
    ReadableScreen(const ReadableScreen&) = delete;
    ReadableScreen& operator=(const ReadableScreen&) = delete;

    // The text screen's lines, down to the last with something on it, or
    // nothing while the machine shows graphics.
    const std::string& Text();

    // The one the page reads, or null between runs.
    static ReadableScreen* Current();

private:
    const Machine& machine_;
    std::string text_;
};
