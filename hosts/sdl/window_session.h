// SPDX-License-Identifier: MIT
#pragma once
// One run of a program in the window: the window and the sound card are
// opened, the program runs on the game's thread against the session's
// WindowHost, and this thread runs the window: it takes in events, shows the
// frames the game hands over (at most about 60 a second, never waiting for
// the monitor, drawing again only what changed), blinks the text cursor,
// pauses and resumes the game, and ends the run when asked to.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "hosts/common/key_script.h"
#include "hosts/sdl/end_watch.h"
#include "hosts/sdl/game_controllers.h"
#include "hosts/sdl/presentation_clock.h"
#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/window_host.h"
#include "hosts/sdl/window_link.h"
#include "hosts/sdl/window_pause.h"
#include "hosts/sdl/window_picture.h"
#include "hosts/sdl/window_view.h"
#include "hosts/sdl/x11_window_watch.h"
#include "machine/frame.h"
#include "machine/machine.h"

struct SessionSettings {
    // Keys to play back, at their times, instead of those typed.
    std::optional<std::vector<ScheduledKey>> Replay;
    // Where the keys of the session go when it ends, opened at its start;
    // none: nowhere.
    std::optional<OutputFile> Record;
    // The level pack played, named in the recording; none: the ten.
    std::optional<RecordedPack> Pack;
};

class WindowSession {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the window (throws DisplayUnavailable) and the sound card (or
    // warns once and plays silently).
    explicit WindowSession(SessionSettings settings = {});
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // The host that the program's run is to be made with.
    Host& GameHost() { return host_; }

    // Runs `program`, whose run owns `machine`, on the game's thread until it
    // ends by Halt, by returning, or because the window was closed (or
    // destroyed from outside) or a stop signal came. Then the speaker is
    // silent, the window is closed, the recording (if one was asked for)
    // has been written and the text screen has been written to standard
    // output, as far as it takes it within a short time. Returns the exit
    // status: the program's, or 1 when the recording could not be kept.
    int Run(Machine& machine, const std::function<void()>& program);

private:
    // The event loop of the window's thread, until the game has ended.
    void RunWindow();
    void TakeEvent(const SDL_Event& event);
    void TakeWindowEvent(const SDL_WindowEvent& event);
    void AskToStop();
    // A key from the keyboard or a controller.
    void AcceptKey(KeyStroke key);
    void Look();
    // The title says how many keys the recording still takes, near its end,
    // and a message says once that it is full.
    void NoteRecordingRoom();
    void ShowIfDue(Clock::time_point now, bool hurry);
    // The game did not stop when asked: end the process without it.
    [[noreturn]] void Abandon();
    // The X server is out of reach: the same, from inside Xlib.
    [[noreturn]] void EndWithoutDisplay();
    void CloseWindow();
    // The speaker silenced, the recording saved and the notice written;
    // false when the recording could not be kept. Once only: the thread
    // that comes second (the window's, or the end watch's) leaves it to the
    // first.
    bool EndOutput(const TextFrame& frame);
    bool ClaimEnd();
    // The run did not end in time after a stop signal: the recording and
    // the notice are written from the end watch's thread, and the process
    // ends.
    void EndLate();

    SpeakerStreamEnvironment speakerEnvironment_;  // first: before SDL starts any thread
    X11WindowWatch watch_;  // before the view: it must see the display open
    WindowView view_;
    GameControllers controllers_;
    SpeakerOutput speaker_;
    WindowLink link_;
    std::optional<OutputFile> record_;  // taken from the settings, written at the end
    const SessionSettings settings_;
    WindowHost host_;

    WindowPicture picture_;
    PresentationClock presentation_;
    WindowPause pause_;
    bool recordingFull_ = false;
    bool stopAsked_ = false;
    Clock::time_point stopAskedAt_{};
    std::atomic<bool> endClaimed_{false};
    std::mutex noticeMutex_;  // the end watch reads the notice from its thread
    TextFrame notice_;        // the newest text screen the window took
    EndWatch endWatch_;       // last: it may end the run with all of the above
};
