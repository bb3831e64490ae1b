// SPDX-License-Identifier: MIT
#pragma once
// The player's pause (the Pause key, or the window losing the keyboard):
// the game stands still from its next wait on until the next key, which
// only resumes it. The window's title says so, for a replay's own pause too,
// and says how a recording stands when it comes near its end.

#include <cstddef>
#include <string>
#include <utility>

#include "hosts/common/player_pause.h"
#include "hosts/sdl/window_link.h"
#include "hosts/sdl/window_view.h"

// The title counts down the last keys a recording takes (see
// GameTimeline::DeliverKeys): at a held key's 30 a second, more than five
// minutes of them.
inline constexpr std::size_t RecordingRoomShown = 10'000;

// What the title says of a recording with room for `room` more keys:
// nothing while there is plenty, then how many are left, then that it is
// full.
std::string RecordingNote(std::size_t room);

class WindowPause {
public:
    WindowPause(WindowLink& link, WindowView& view) : link_(link), view_(view) {}

    void Pause();
    // A key the player typed: true when it is the game's, false when it
    // ended the pause.
    bool Accept();
    // The title follows the player's pause and the replay's.
    void ShowInTitle();
    // ... and how the recording stands (empty: nothing to say).
    void NoteRecording(std::string note) { recordingNote_ = std::move(note); }

private:
    void Follow();  // the game and the title follow the player's pause

    WindowLink& link_;
    WindowView& view_;
    PlayerPause player_;
    std::string recordingNote_;
    std::string title_ = "ZubZab";
};
