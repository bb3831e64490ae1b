// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_pause.h"

std::string RecordingNote(std::size_t room) {
    if (room > RecordingRoomShown) return {};
    if (room == 0) return "recording full";
    return "recording: " + std::to_string(room) + (room == 1 ? " key left" : " keys left");
}

void WindowPause::Set(bool paused) {
    byPlayer_ = paused;
    link_.SetPaused(paused);
    ShowInTitle();
}

void WindowPause::ShowInTitle() {
    const bool paused = byPlayer_ || link_.ReplayPaused();
    std::string notes = paused ? "paused" : "";
    if (!recordingNote_.empty()) notes += (notes.empty() ? "" : "; ") + recordingNote_;
    std::string title = notes.empty() ? "ZubZab" : "ZubZab (" + notes + ")";
    if (title == title_) return;
    title_ = std::move(title);
    view_.SetTitle(title_.c_str());
}
