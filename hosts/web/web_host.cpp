// SPDX-License-Identifier: MIT
#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/console.h>

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "cli/quoted.h"
#include "hosts/common/key_names.h"
#include "hosts/web/page_bridge.h"
#include "services/builtin_assets.h"

// The page's side (web_host.js).
extern "C" {
// The page's clock in ms, the time the page was hidden left out.
double zubzab_page_now();
// Gives the browser the thread: back after `ms` of page time (< 0: no
// limit) or sooner at what `wake_on` names. A hidden page stays away.
void zubzab_page_wait(double ms, int wake_on);
// The speaker's divisor (0: silent) from page time `at_ms` on.
void zubzab_page_tone(int divisor, double at_ms);
// A new frame is there for the canvas.
void zubzab_page_picture_changed();
void zubzab_page_open();
void zubzab_page_program_started();
void zubzab_page_program_ended(int status);
// The session's recording has stopped at the most keys a key file holds.
void zubzab_page_recording_full();
// The player's pause began (1) or ended (0): the page's clock and speaker
// stand still while it lasts.
void zubzab_page_paused(int paused);
}

namespace {

WebHost* current = nullptr;

std::optional<RecordedPack> NamedInRecordings(const LevelPack* pack) {
    if (pack == nullptr) return std::nullopt;
    return RecordedPack{pack->Name, pack->Sha256};
}

// Why a recording of `recorded` cannot be watched with the levels the page
// plays next, in the page's words: which pack it needs, and where to get it.
std::optional<std::string> PackProblem(const std::optional<RecordedPack>& recorded, const LevelPack* playing) {
    if (recorded == NamedInRecordings(playing)) return std::nullopt;
    if (!recorded) {
        return "it was recorded with the ten built-in levels, not with the level pack " + Quoted(playing->Name) +
               ": choose \"The ten levels\" under Levels first";
    }
    return "it was recorded with the level pack " + Quoted(recorded->Name) + " (sha256 " + recorded->Sha256 +
           "): open that pack under Levels first";
}

// Why a game cannot start at `level` of `playing` (null: the ten), after
// `what`.
std::optional<std::string> LevelProblem(int level, const LevelPack* playing, const std::string& what) {
    const int last = static_cast<int>((playing ? *playing : BuiltInLevelPack()).Levels.size());
    if (level >= 1 && level <= last) return std::nullopt;
    return what + std::to_string(level) + ", and the levels played have " + std::to_string(last) + " (1 to " +
           std::to_string(last) + ")";
}

}  // namespace

WebHost::WebHost() {
    if (current != nullptr) throw std::logic_error("one page, one web host");
    current = this;
    zubzab_page_open();
}

WebHost::~WebHost() { current = nullptr; }

WebHost& WebHost::Current() { return *current; }

void WebHost::Run(const std::function<void()>& program) {
    running_ = true;
    inbox_.clear();
    keys_.Replay = std::move(nextReplay_);
    keys_.Record = !keys_.Replay;
    nextReplay_.reset();
    run_.emplace(*this, keys_, PageHostSettings);
    zubzab_page_program_started();
    int status = 0;
    try {
        program();
    } catch (const ProgramHalt&) {
        // The end of every run: ProgramEnding has told the page.
    } catch (const HostStop&) {
        // Ended by the page (EndRun).
    } catch (const std::exception& failure) {
        // A fault of the program, not its end: the page says so where a
        // developer looks, and offers to start again all the same.
        emscripten_console_error((std::string("zubzab: ") + failure.what()).c_str());
        status = 1;
    }
    ending_ = false;
    if (!running_) return;
    zubzab_page_tone(0, zubzab_page_now());
    running_ = false;
    EndPause();
    zubzab_page_program_ended(status);
}

void WebHost::WaitForRestart() { zubzab_page_wait(-1.0, PageWakeOnRestart); }

const std::string& WebHost::RecordingText() {
    const std::vector<ScheduledKey> recorded = run_ && keys_.Record ? run_->Recording() : std::vector<ScheduledKey>{};
    recordingText_ = StartingAtLevel(::RecordingText("the web page", keys_.Replay ? *keys_.Replay : recorded,
                                                     run_ ? run_->VirtualNow() : 0, NamedInRecordings(levels_.get())),
                                     firstLevel_);
    return recordingText_;
}

const std::string& WebHost::Watch(std::string_view text, bool oneGame) {
    try {
        std::vector<ScheduledKey> keys;
        std::optional<RecordedPack> pack;
        int firstLevel = 1;
        auto error = ParseKeyFile(text, keys, &pack);
        if (!error) error = RecordedFirstLevel(text, firstLevel);
        // With other levels than its own it would play another game.
        if (!error) error = PackProblem(pack, chosenLevels_.get());
        if (!error) error = LevelProblem(firstLevel, chosenLevels_.get(), "it starts at level ");
        watchAnswer_ = error.value_or("");
        if (!error) {
            nextReplay_ = std::move(keys);
            nextFirstLevel_ = firstLevel;
            nextOneGame_ = oneGame;
        }
    } catch (const std::bad_alloc&) {
        // The game as it was, and the file refused.
        watchAnswer_ = "it is too large to be watched here";
    }
    return watchAnswer_;
}

const std::string& WebHost::ChooseLevels(std::string_view text) {
    levelsAnswer_.clear();
    try {
        ParsedLevelPack parsed = ParseLevelPack(text);
        for (const LevelPackError& error : parsed.Errors) {
            levelsAnswer_ += (levelsAnswer_.empty() ? "" : "\n") + LevelPackErrorText(error);
        }
        if (parsed.Pack) {
            chosenLevels_ = std::make_shared<const LevelPack>(std::move(*parsed.Pack));
            ForgetNextRun();
        }
    } catch (const std::bad_alloc&) {
        levelsAnswer_ = "it is too large to be played here";
    }
    return levelsAnswer_;
}

void WebHost::ChooseBuiltInLevels() {
    if (chosenLevels_) ForgetNextRun();
    chosenLevels_.reset();
}

void WebHost::ForgetNextRun() {
    nextReplay_.reset();
    nextFirstLevel_ = 1;
    nextOneGame_ = false;
}

const std::string& WebHost::PlayOneGameFrom(int level) {
    levelsAnswer_ = LevelProblem(level, chosenLevels_.get(), "there is no level ").value_or("");
    if (levelsAnswer_.empty()) {
        nextReplay_.reset();
        nextFirstLevel_ = level;
        nextOneGame_ = true;
    }
    return levelsAnswer_;
}

bool WebHost::EndRun() {
    if (running_) ending_ = true;
    return running_;
}

const std::string& WebHost::ChosenLevelsName() const {
    static const std::string none;
    return chosenLevels_ ? chosenLevels_->Name : none;
}

WebHost::NextRun WebHost::TakeNextRun() {
    levels_ = chosenLevels_;
    firstLevel_ = nextFirstLevel_;
    const NextRun next{.Levels = levels_ ? levels_.get() : &BuiltInLevelPack(),
                       .FirstLevel = firstLevel_,
                       .OneGame = nextOneGame_};
    nextFirstLevel_ = 1;
    nextOneGame_ = false;
    return next;
}

void WebHost::Sleep(Machine& machine, unsigned ms) { run_->Sleep(machine, ms); }

void WebHost::Poll(Machine& machine) { run_->Poll(machine); }

void WebHost::WaitForKey(Machine& machine) { run_->WaitForKey(machine); }

void WebHost::ToneChanged(const SpeakerState& tone) { run_->ToneChanged(tone); }

void WebHost::ProgramEnding(Machine& machine, int status) { run_->ProgramEnding(machine, status); }

void WebHost::Ending(Machine& machine, int status) {
    zubzab_page_tone(0, zubzab_page_now());
    // The closing notice stays on the canvas, as it stayed on the PC's screen.
    Capture(machine);
    running_ = false;
    inbox_.clear();
    EndPause();
    zubzab_page_program_ended(status);
}

double WebHost::ClockMs() const { return zubzab_page_now(); }

// A run that the page ends (EndRun) stops at its next wait.
void WebHost::WaitUntil(double ms, bool orKey) {
    if (!ending_) {
        const int wakeOn = orKey ? PageWakeOnKey : 0;
        zubzab_page_wait(ms == HostForever ? -1.0 : std::max(0.0, ms - zubzab_page_now()), wakeOn);
    }
    if (ending_) throw HostStop{};
}

std::span<const KeyStroke> WebHost::TakeKeys() {
    taking_.clear();
    taking_.swap(inbox_);
    return taking_;
}

void WebHost::WaitWhileHeld() {
    while (pause_.Paused() && !ending_) zubzab_page_wait(-1.0, PageWakeOnResume);
    if (ending_) throw HostStop{};
}

void WebHost::Sound(const SpeakerState& tone, double atMs) { zubzab_page_tone(tone.Divisor, atMs); }

void WebHost::RecordingFilled() { zubzab_page_recording_full(); }

void WebHost::Pause() {
    if (!running_) return;
    pause_.Pause();
    zubzab_page_paused(1);
}

bool WebHost::Resumed() {
    if (pause_.Accept()) return false;
    zubzab_page_paused(0);
    return true;
}

void WebHost::EndPause() {
    if (!pause_.Paused()) return;
    pause_ = PlayerPause{};
    zubzab_page_paused(0);
}

int WebHost::KeyDown(const PageKeyEvent& event) {
    if (!running_) return 0;
    if (PageKeyPauses(event)) {
        if (!event.Repeat) Pause();
        return PageKeyKeepFromPage;
    }
    if (pause_.Paused() && !PageKeyOnlyModifies(event)) {
        if (!event.Repeat) Resumed();
        return PageKeyKeepFromPage;
    }
    const PageKeyResult result = TranslatePageKey(event);
    int flags = 0;
    if (result.KeepFromPage) flags |= PageKeyKeepFromPage;
    if (result.ToggleFullScreen) flags |= PageKeyToggleFullScreen;
    if (result.Stroke) flags |= AcceptKey(*result.Stroke);
    return flags;
}

int WebHost::AcceptNamedKey(std::string_view name) {
    if (!running_ || Resumed()) return 0;
    const auto key = KeyByName(name);
    return key ? AcceptKey(*key) : 0;
}

int WebHost::AcceptKey(KeyStroke key) {
    // A replay's keys are the game's, not those typed meanwhile.
    if (run_->Replaying()) return 0;
    inbox_.push_back(key);
    return PageKeyAccepted;
}

void WebHost::Capture(const Machine& machine) {
    if (captured_ && machine.VideoGeneration == capturedGeneration_) return;
    CaptureChanges(machine, frame_, changed_);
    captured_ = true;
    capturedGeneration_ = machine.VideoGeneration;
    ++pictureSerial_;
    zubzab_page_picture_changed();
}

const std::uint8_t* WebHost::PictureRgba(bool cursorOn) {
    const bool sameMode = pictureDrawn_ && frame_.IsGraphics() == pictureGraphics_;
    const PictureRect cursorCell = sameMode ? picture_.SetCursor(frame_, cursorOn) : PictureRect{};
    picture_.Update(frame_, changed_, cursorOn);
    if (!sameMode || rgba_.Width() != picture_.Width() || rgba_.Height() != picture_.Height()) {
        rgba_.Reset(picture_.Width(), picture_.Height());
        ConvertRows(0, picture_.Height());
    } else {
        changed_.ForEachRun(FrameRows(frame_), [&](int first, int end) {
            const PictureRect rows = picture_.RowsOf(first, end);
            ConvertRows(rows.Y, rows.Y + rows.Height);
        });
        if (cursorCell.Height > 0) ConvertRows(cursorCell.Y, cursorCell.Y + cursorCell.Height);
    }
    changed_.Clear();
    pictureDrawn_ = true;
    pictureGraphics_ = frame_.IsGraphics();
    pictureChanges_ = rgba_.TakeBoxes();
    return rgba_.Rgba();
}

void WebHost::ConvertRows(int first, int end) {
    const PicturePixels pixels = picture_.Pixels();
    for (int y = first; y < end; ++y) rgba_.ConvertRow(y, pixels.Pixels + static_cast<std::ptrdiff_t>(y) * pixels.Pitch);
}

// The page calls these between the game's waits.
extern "C" {

EMSCRIPTEN_KEEPALIVE int zubzab_web_key(const char* code, const char* key, int modifiers) {
    // The bits as web_host.js packs them.
    const PageKeyEvent event{
        .Code = code,
        .Key = key,
        .Ctrl = (modifiers & PageModifierCtrl) != 0,
        .Alt = (modifiers & PageModifierAlt) != 0,
        .AltGraph = (modifiers & PageModifierAltGraph) != 0,
        .Meta = (modifiers & PageModifierMeta) != 0,
        .Repeat = (modifiers & PageModifierRepeat) != 0,
    };
    return WebHost::Current().KeyDown(event);
}

EMSCRIPTEN_KEEPALIVE int zubzab_web_named_key(const char* name) { return WebHost::Current().AcceptNamedKey(name); }

EMSCRIPTEN_KEEPALIVE void zubzab_web_pause() { WebHost::Current().Pause(); }

EMSCRIPTEN_KEEPALIVE int zubzab_web_picture_serial() { return WebHost::Current().PictureSerial(); }

EMSCRIPTEN_KEEPALIVE int zubzab_web_picture_is_text() { return WebHost::Current().PictureIsText() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const std::uint8_t* zubzab_web_picture(int cursor_on) {
    return WebHost::Current().PictureRgba(cursor_on != 0);
}

EMSCRIPTEN_KEEPALIVE int zubzab_web_picture_width() { return WebHost::Current().PictureWidth(); }

// The boxes of the picture that zubzab_web_picture changed, as x, y,
// width, height each: so many of them, from here.
static_assert(sizeof(PictureBox) == 4 * sizeof(std::int32_t), "the page reads a box as four 32-bit numbers");
EMSCRIPTEN_KEEPALIVE int zubzab_web_picture_box_count() {
    return static_cast<int>(WebHost::Current().PictureChanges().size());
}
EMSCRIPTEN_KEEPALIVE const PictureBox* zubzab_web_picture_boxes() { return WebHost::Current().PictureChanges().data(); }

// The keys of the session running or run last, as a key file (WebHost::
// RecordingText); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zubzab_web_recording() { return WebHost::Current().RecordingText().c_str(); }

// "" when `key_file_text` is a good key file, which the next run then
// replays (one game only, with `one_game`); otherwise why not, and nothing
// changes. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zubzab_web_watch(const char* key_file_text, int one_game) {
    return WebHost::Current().Watch(key_file_text, one_game != 0).c_str();
}

// "" when `pack_text` is a good level pack, which the runs from the next
// on play; otherwise its errors, one a line, and nothing changes. Null:
// the ten built-in levels. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zubzab_web_levels(const char* pack_text) {
    if (pack_text == nullptr) {
        WebHost::Current().ChooseBuiltInLevels();
        return "";
    }
    return WebHost::Current().ChooseLevels(pack_text).c_str();
}

// "" when the next run is one game from `level` of the levels chosen
// (WebHost::PlayOneGameFrom); otherwise why not. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zubzab_web_one_game_from(int level) {
    return WebHost::Current().PlayOneGameFrom(level).c_str();
}

// Ends the run that plays at its next wait; the page wakes that wait.
EMSCRIPTEN_KEEPALIVE int zubzab_web_end_run() { return WebHost::Current().EndRun() ? 1 : 0; }

// The name of the pack the runs from the next on play; "" for the ten.
EMSCRIPTEN_KEEPALIVE const char* zubzab_web_levels_name() { return WebHost::Current().ChosenLevelsName().c_str(); }

// The text of the ten built-in levels, for the page to save or share.
EMSCRIPTEN_KEEPALIVE const char* zubzab_web_builtin_levels() {
    static const std::string text(BuiltInLevelPackText());
    return text.c_str();
}

}  // extern "C"
