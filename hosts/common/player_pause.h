// SPDX-License-Identifier: MIT
#pragma once
// The player's pause, as the PC's Pause key had it: the game stands still
// from its next wait until the next key, which only ends the pause and
// reaches nobody. Pausing again while paused changes nothing: only a key
// lets the game go. The host (timeline_host.h) holds the game while
// Paused; the window and the page pause it on the Pause key and when they
// lose the keyboard.

class PlayerPause {
public:
    void Pause() { paused_ = true; }
    bool Paused() const { return paused_; }
    // A key the player typed: true when it is the game's, false when it
    // ended the pause.
    bool Accept() {
        if (!paused_) return true;
        paused_ = false;
        return false;
    }

private:
    bool paused_ = false;
};
