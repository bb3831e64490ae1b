// SPDX-License-Identifier: MIT
#include "hosts/sdl/window_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "hosts/sdl/key_translation.h"
#include "hosts/sdl/session_output.h"
#include "hosts/sdl/stop_signals.h"
#include "machine/host.h"
#include "machine/keys.h"

namespace {

using namespace std::chrono_literals;
using Clock = WindowSession::Clock;

// No wait of the window's thread is longer, so a stop signal is seen at once.
constexpr Clock::duration WaitSlice = 25ms;
// A game asked to stop has this long to unwind.
constexpr Clock::duration StopGrace = 2s;
// ... and the window's thread this long more to be ending the run, after
// which the end watch ends it without the display: a display server that
// stands still holds the thread in its calls.
constexpr Clock::duration DisplayGrace = 500ms;
// The exit status of a session whose recording could not be kept.
constexpr int RecordingLost = 1;

}  // namespace

WindowSession::WindowSession(SessionSettings settings)
    : record_(std::move(settings.Record)),
      settings_(std::move(settings)),
      host_(link_, speaker_, {.Replay = settings_.Replay, .Record = record_.has_value()}),
      presentation_(Clock::now()),
      pause_(link_, view_),
      endWatch_(std::chrono::duration_cast<std::chrono::milliseconds>(StopGrace + DisplayGrace), [this] { EndLate(); }) {
    watch_.Watch(SDL_GetWindowFromID(view_.WindowId()), [this] { EndWithoutDisplay(); });
    SDL_StartTextInput();
}

int WindowSession::Run(Machine& machine, const std::function<void()>& program) {
    int status = 0;
    std::exception_ptr failure;
    std::thread game([&] {
        try {
            program();
        } catch (const ProgramHalt& halt) {
            status = halt.Status;
        } catch (const HostStop& stop) {
            status = stop.Status;
        } catch (...) {
            failure = std::current_exception();
        }
        link_.EndGame();
    });
    RunWindow();
    game.join();

    if (failure) {
        if (ClaimEnd()) SaveRecording(record_, host_, settings_.Pack);
        speaker_.Silence();
        std::rethrow_exception(failure);
    }
    CloseWindow();
    return EndOutput(TextFrameOf(machine)) ? status : RecordingLost;
}

void WindowSession::CloseWindow() {
    // Errors that the window's end brought are in before it is looked at.
    watch_.Sync();
    if (!watch_.WindowLost()) SDL_HideWindow(SDL_GetWindowFromID(view_.WindowId()));
}

bool WindowSession::ClaimEnd() { return !endClaimed_.exchange(true); }

void WindowSession::EndLate() {
    if (!ClaimEnd()) return;  // the window's thread is writing the end
    std::fputs("zubzab: the display does not answer; leaving without it\n", stderr);
    const bool kept = SaveRecording(record_, host_, settings_.Pack);
    TextFrame notice;
    {
        const std::lock_guard lock(noticeMutex_);
        notice = notice_;
    }
    WriteClosingNotice(notice);
    std::_Exit(kept ? 0 : RecordingLost);
}

bool WindowSession::EndOutput(const TextFrame& frame) {
    // The end watch got there first, and ends the process.
    if (!ClaimEnd()) {
        for (;;) std::this_thread::sleep_for(1h);
    }
    // What the player keeps comes first: a sound card that does not answer
    // cannot lose it.
    const bool kept = SaveRecording(record_, host_, settings_.Pack);
    WriteClosingNotice(frame);
    speaker_.Silence();
    return kept;
}

void WindowSession::RunWindow() {
    for (;;) {
        if (link_.GameEnded()) return;
        if ((StopSignals::Raised() || watch_.WindowLost()) && !stopAsked_) AskToStop();
        if (stopAsked_ && Clock::now() - stopAskedAt_ > StopGrace) Abandon();
        NoteRecordingRoom();
        pause_.ShowInTitle();
        const Clock::time_point now = Clock::now();
        const bool hurry = presentation_.Hurry(now);
        if (presentation_.TimeToLook(now)) Look();
        ShowIfDue(now, hurry);

        const Clock::time_point later = Clock::now();
        const Clock::time_point next = presentation_.NextShowing(
            later, picture_.Changed(presentation_.CursorOn(later)), picture_.IsText(), WaitSlice);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long long>(0, wait.count()))) == 1) {
            TakeEvent(event);
            while (SDL_PollEvent(&event) == 1) TakeEvent(event);
        }
    }
}

void WindowSession::NoteRecordingRoom() {
    if (!record_ || recordingFull_) return;
    const std::size_t room = host_.RecordingRoom();
    pause_.NoteRecording(RecordingNote(room));
    if (room > 0) return;
    recordingFull_ = true;
    std::fprintf(stderr,
                 "zubzab: the recording is full: it holds %zu keys, the most a key file may hold; "
                 "the keys from now on are not recorded\n",
                 MaxScriptKeys);
}

void WindowSession::Look() {
    // Nothing new: the game wakes this thread with its next change. While
    // there is news at every look, this thread wakes on its own.
    const bool news = picture_.TakeFrom(link_);
    presentation_.Looked(news);
    if (news && picture_.IsText()) {
        const std::lock_guard lock(noticeMutex_);
        notice_ = picture_.LastText();
    }
    if (presentation_.Hurrying()) link_.WakeOnNextChange();
}

void WindowSession::ShowIfDue(Clock::time_point now, bool hurry) {
    const bool cursor = presentation_.CursorOn(now);
    if (!picture_.Changed(cursor)) return;
    if (!presentation_.Due(now) && !hurry) return;
    presentation_.Shown(now, hurry);
    if (hurry && presentation_.Hurrying()) link_.WakeOnNextChange();
    picture_.Show(view_, cursor);
}

void WindowSession::TakeEvent(const SDL_Event& event) {
    if (event.type == link_.WakeEvent()) {
        presentation_.GameChanged();
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        presentation_.KeyPressed();
        link_.WakeOnNextChange();
    }
    switch (event.type) {
        case SDL_QUIT: AskToStop(); return;
        case SDL_SYSWMEVENT: watch_.Take(event); return;
        case SDL_WINDOWEVENT: TakeWindowEvent(event.window); return;
        case SDL_RENDER_DEVICE_RESET:
            view_.ForgetTextures();
            picture_.RedrawAll();
            return;
        case SDL_RENDER_TARGETS_RESET: picture_.RedrawAll(); return;
        default: break;
    }
    for (const KeyStroke key : controllers_.Translate(event)) AcceptKey(key);
    for (const KeyInput& input : TranslateKeyEvent(event)) {
        switch (input.What) {
            case KeyInput::Kind::ToggleFullScreen:
                view_.ToggleFullScreen();
                picture_.RedrawAll();
                break;
            case KeyInput::Kind::Pause: pause_.Pause(); break;
            case KeyInput::Kind::Stroke: AcceptKey(input.Stroke); break;
        }
    }
}

void WindowSession::TakeWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: AskToStop(); return;
        // Switching away costs no ball: the game waits for the player to
        // come back and press a key.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: pause_.Pause(); return;
        // What the display may have lost or must show anew; focus, the
        // mouse and moves change nothing in the picture.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: picture_.RedrawAll(); return;
        default: return;
    }
}

void WindowSession::AcceptKey(KeyStroke key) {
    const bool replaying = settings_.Replay.has_value();
    if (replaying && key == EscKey) {
        AskToStop();
        return;
    }
    // As on the PC, the key that ends a pause is nobody's.
    if (pause_.Accept() && !replaying) link_.PostKey(key);
}

void WindowSession::AskToStop() {
    // The close button, Ctrl+C and SIGTERM end the game as it stands, with
    // the status of an ordinary end.
    if (stopAsked_) return;
    stopAsked_ = true;
    stopAskedAt_ = Clock::now();
    speaker_.Silence();
    link_.RequestStop(0);
}

void WindowSession::Abandon() {
    std::fputs("zubzab: the game did not stop in time; leaving without it\n", stderr);
    CloseWindow();
    std::_Exit(EndOutput(picture_.LastText()) ? 0 : RecordingLost);
}

void WindowSession::EndWithoutDisplay() {
    std::_Exit(EndOutput(picture_.LastText()) ? 0 : RecordingLost);
}
