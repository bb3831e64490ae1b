// SPDX-License-Identifier: MIT
#pragma once
// The player's pause (the Pause key, or the window losing the keyboard):
// the game stands still from its next wait on until the next key, which
// only resumes it. The window's title says so, for a replay's own pause too.

#include "hosts/sdl/window_link.h"
#include "hosts/sdl/window_view.h"

class WindowPause {
public:
    WindowPause(WindowLink& link, WindowView& view) : link_(link), view_(view) {}

    void Pause() { Set(true); }
    void Resume() { Set(false); }
    bool Paused() const { return byPlayer_; }
    // The title follows the player's pause and the replay's.
    void ShowInTitle();

private:
    void Set(bool paused);

    WindowLink& link_;
    WindowView& view_;
    bool byPlayer_ = false;
    bool titleSaysPaused_ = false;
};
