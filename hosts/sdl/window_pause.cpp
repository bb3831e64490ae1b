// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_pause.h"

// Passes the player's pause to the link, and retitles the window only when the player's and
// replay's pauses together change state.
void WindowPause::Set(bool paused) {
    byPlayer_ = paused;
    link_.SetPaused(paused);
    ShowInTitle();
}

void WindowPause::ShowInTitle() {
    const bool paused = byPlayer_ || link_.ReplayPaused();
    if (paused == titleSaysPaused_) return;
    titleSaysPaused_ = paused;
    view_.SetTitle(paused ? "ZubZab (paused)" : "ZubZab");
}
