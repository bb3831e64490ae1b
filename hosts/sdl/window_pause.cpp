// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_pause.h"

// Keeps the link and the window's title in step with the player's pause, and words the note on a
// recording: with room for 10,000 keys it counts them, with 10,001 it is empty.
std::string RecordingNote(std::size_t room) {
    if (room > RecordingRoomShown) return {};
    if (room == 0) return "recording full";
    return "recording: " + std::to_string(room) + (room == 1 ? " key left" : " keys left");
}

void WindowPause::Pause() {
    player_.Pause();
    Follow();
}

bool WindowPause::Accept() {
    if (player_.Accept()) return true;
    Follow();
    return false;
}

void WindowPause::Follow() {
    link_.SetPaused(player_.Paused());
    ShowInTitle();
}

void WindowPause::ShowInTitle() {
    const bool paused = player_.Paused() || link_.ReplayPaused();
    std::string notes = paused ? "paused" : "";
    // With both notes the title reads: ZubZab (paused; recording: 5 keys left).
    if (!recordingNote_.empty()) notes += (notes.empty() ? "" : "; ") + recordingNote_;
    std::string title = notes.empty() ? "ZubZab" : "ZubZab (" + notes + ")";
    if (title == title_) return;
    title_ = std::move(title);
    view_.SetTitle(title_.c_str());
}
