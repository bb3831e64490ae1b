#include "hosts/sdl/window_session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "cli/output_file.h"
#include "cli/standard_streams.h"
#include "hosts/common/screen_text.h"
#include "hosts/sdl/key_translation.h"
#include "hosts/sdl/stop_signals.h"
#include "machine/host.h"
#include "machine/keys.h"

namespace {

using namespace std::chrono_literals;
using Clock = WindowSession::Clock;

// At most about 60 pictures a second: more would only cost time.
constexpr Clock::duration FramePeriod = 16667us;
// No wait of the window's thread is longer, so a stop signal is seen at once.
constexpr Clock::duration WaitSlice = 25ms;
// A key pressed is shown as soon as the game has drawn what it does: the
// game's next changes after it (two: the first may have been drawn before
// the key was read) are shown at once, a little apart, beside the pictures
// at the usual pace.
constexpr int HurriedPictures = 2;
constexpr Clock::duration HurryGap = 6ms;
// The text cursor blinks as the CGA's did: 8 frames on, 8 frames off.
constexpr Clock::duration BlinkHalfPeriod = 133ms;
// A game asked to stop has this long to unwind.
constexpr Clock::duration StopGrace = 2s;
// Standard output has this long to take the closing notice: a full pipe or
// a stopped terminal cannot hold the end longer.
constexpr std::chrono::milliseconds NoticeBound = 2s;
// The exit status of a session whose recording could not be kept.
constexpr int RecordingLost = 1;

}  // namespace

WindowSession::WindowSession(SessionSettings settings)
    : settings_(std::move(settings)),
      host_(link_, speaker_, {.Replay = settings_.Replay, .Record = !settings_.RecordPath.empty()}),
      started_(Clock::now()) {
    changes_.reserve(ChangedRows::MaxRows + 1);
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
        speaker_.Silence();
        SaveRecording();
        std::rethrow_exception(failure);
    }
    CloseWindow();
    return EndOutput(TextScreenOf(machine)) ? status : RecordingLost;
}

void WindowSession::CloseWindow() {
    // Errors that the window's end brought are in before it is looked at.
    watch_.Sync();
    if (!watch_.WindowLost()) SDL_HideWindow(SDL_GetWindowFromID(view_.WindowId()));
}

bool WindowSession::EndOutput(const TextScreen& screen) {
    speaker_.Silence();
    const bool kept = SaveRecording();
    // The closing notice stays in the terminal, as it stayed on the PC's
    // screen after the program had gone. A reader that does not take it
    // changes neither how long the end takes nor its status.
    const std::string text = TextScreenForTerminal(screen, isatty(STDOUT_FILENO) == 1);
    WriteWithin(STDOUT_FILENO, text, NoticeBound);
    return kept;
}

void WindowSession::RunWindow() {
    for (;;) {
        if (link_.GameEnded()) return;
        if ((StopSignals::Raised() || watch_.WindowLost()) && !stopAsked_) AskToStop();
        if (stopAsked_ && Clock::now() - stopAskedAt_ > StopGrace) Abandon();
        ShowPaused();
        const Clock::time_point now = Clock::now();
        // The game's frame is looked at when a picture could be shown; in
        // between, the game draws on undisturbed.
        const bool hurry = keyChangeCame_ && now >= lastShown_ + HurryGap;
        if (!shownOnce_ || now >= lastStart_ + FramePeriod || hurry) Look();
        ShowIfDue(now, hurry);

        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(NextShowing(Clock::now()) - Clock::now());
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long long>(0, wait.count()))) == 1) {
            TakeEvent(event);
            while (SDL_PollEvent(&event) == 1) TakeEvent(event);
        }
    }
}

void WindowSession::Look() {
    // Nothing new: the game wakes this thread with its next change. While
    // there is news at every look, this thread wakes on its own.
    streaming_ = link_.TakeFrame(frame_, changed_);
    if (hurriedLeft_ > 0) link_.WakeOnNextChange();
    if (!streaming_) return;
    haveFrame_ = true;
    if (!frame_.IsGraphics()) lastText_ = frame_.Text();
}

void WindowSession::TakeEvent(const SDL_Event& event) {
    if (event.type == link_.WakeEvent()) {
        streaming_ = true;
        keyChangeCame_ = hurriedLeft_ > 0;
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        hurriedLeft_ = HurriedPictures;
        link_.WakeOnNextChange();
    }
    switch (event.type) {
        case SDL_QUIT: AskToStop(); return;
        case SDL_SYSWMEVENT: watch_.Take(event); return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: AskToStop(); return;
                // Switching away costs no ball: the game waits for the
                // player to come back and press a key.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: Pause(); return;
                // What the display may have lost or must show anew; focus,
                // the mouse and moves change nothing in the picture.
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED: windowDirty_ = true; return;
                default: return;
            }
        case SDL_RENDER_DEVICE_RESET:
            view_.ForgetTextures();
            windowDirty_ = true;
            return;
        case SDL_RENDER_TARGETS_RESET: windowDirty_ = true; return;
        default: break;
    }
    for (const KeyStroke key : controllers_.Translate(event)) TakeKey(key);
    for (const KeyInput& input : TranslateKeyEvent(event)) {
        switch (input.What) {
            case KeyInput::Kind::ToggleFullScreen:
                view_.ToggleFullScreen();
                windowDirty_ = true;
                break;
            case KeyInput::Kind::Pause: Pause(); break;
            case KeyInput::Kind::Stroke: TakeKey(input.Stroke); break;
        }
    }
}

void WindowSession::TakeKey(KeyStroke key) {
    const bool replaying = settings_.Replay.has_value();
    if (replaying && key == EscKey) {
        AskToStop();
        return;
    }
    // As on the PC, the key that ends a pause is nobody's.
    if (paused_) {
        Resume();
        return;
    }
    if (!replaying) link_.PressKey(key);
}

void WindowSession::Pause() {
    paused_ = true;
    link_.SetPaused(true);
    ShowPaused();
}

void WindowSession::Resume() {
    paused_ = false;
    link_.SetPaused(false);
    ShowPaused();
}

void WindowSession::ShowPaused() {
    // The player's pause, or one of the key file that a replay plays.
    const bool paused = paused_ || link_.ReplayPaused();
    if (paused == titlePaused_) return;
    titlePaused_ = paused;
    view_.SetTitle(paused ? "ZubZab (paused)" : "ZubZab");
}

bool WindowSession::SaveRecording() const {
    if (settings_.RecordPath.empty()) return true;
    const std::string text =
        KeyFileText("ZubZab: the keys of a game in the window, each at the virtual time (ms) at which the game could "
                    "first read it. Replay: zubzab-sim --keys-file, or zubzab --replay.",
                    host_.Recording(), "the session ended at " + std::to_string(host_.Now()) + " ms");
    // The game is over either way: a recording that cannot be kept is said
    // once, and fails the exit status.
    if (const auto error = WriteOutputFile(settings_.RecordPath, text)) {
        std::fprintf(stderr, "zubzab: the recording was not kept: %s\n", error->c_str());
        return false;
    }
    return true;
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
    std::_Exit(EndOutput(lastText_) ? 0 : RecordingLost);
}

void WindowSession::EndWithoutDisplay() {
    std::_Exit(EndOutput(lastText_) ? 0 : RecordingLost);
}

bool WindowSession::CursorOn(Clock::time_point now) const { return ((now - started_) / BlinkHalfPeriod) % 2 == 0; }

bool WindowSession::PictureChanged(Clock::time_point now) const {
    if (!haveFrame_) return false;
    if (changed_.Any() || windowDirty_) return true;
    return !frame_.IsGraphics() && CursorOn(now) != shownCursor_;
}

void WindowSession::ShowIfDue(Clock::time_point now, bool hurry) {
    if (!PictureChanged(now)) return;
    const bool due = !shownOnce_ || now >= lastStart_ + FramePeriod;
    if (!due && !hurry) return;

    if (due) {
        // On a steady grid of picture times while pictures stream, so that
        // waking up late does not stretch the period.
        const bool onGrid = shownOnce_ && now - lastStart_ < 2 * FramePeriod;
        lastStart_ = onGrid ? lastStart_ + FramePeriod : now;
    }
    if (hurry) {
        keyChangeCame_ = false;
        if (--hurriedLeft_ > 0) link_.WakeOnNextChange();
    }
    lastShown_ = now;
    const bool cursor = CursorOn(now);
    changes_.clear();
    if (changed_.Any()) {
        picture_.Update(frame_, changed_, cursor);
        changed_.ForEachRun(FrameRows(frame_), [&](int first, int end) { changes_.push_back(picture_.RowsOf(first, end)); });
        changed_.Clear();
    }
    // The blink draws the cursor's cell, not the screen.
    const PictureRect cell = picture_.SetCursor(frame_, cursor);
    if (cell.Width > 0) changes_.push_back(cell);
    view_.Show(picture_.View(), changes_, windowDirty_ || !shownOnce_);
    shownOnce_ = true;
    shownCursor_ = cursor;
    windowDirty_ = false;
}

Clock::time_point WindowSession::NextShowing(Clock::time_point now) const {
    Clock::time_point next = now + WaitSlice;
    if (streaming_ || PictureChanged(now)) next = std::min(next, std::max(now, lastStart_ + FramePeriod));
    if (keyChangeCame_) next = std::min(next, std::max(now, lastShown_ + HurryGap));
    if (haveFrame_ && !frame_.IsGraphics()) {
        const auto halves = (now - started_) / BlinkHalfPeriod;
        next = std::min(next, started_ + (halves + 1) * BlinkHalfPeriod);
    }
    return next;
}
