// SPDX-License-Identifier: MIT
#pragma once
// The host that the game sees when it runs in a web page: the one host
// (timeline_host.h), made afresh for every run, over the page's port. The
// game runs on the page's one thread; every wait of the game becomes a
// yield to the browser (Asyncify unwinds the game's stack and winds it up
// again), so the game keeps its blocking shape. The page's side is
// web_host.js: the page's clock with held time left out, its waits, the
// browser's events, the picture drawn in animation frames, and the speaker
// through Web Audio. The player's pause is kept here.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/picture.h"
#include "hosts/common/player_pause.h"
#include "hosts/common/timeline_host.h"
#include "hosts/web/page_keys.h"
#include "hosts/web/page_pace.h"
#include "hosts/web/picture_boxes.h"
#include "machine/frame.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "services/assets/level_pack.h"

class WebHost final : public Host {
public:
    // There is one page, and so one host at a time.
    WebHost();
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Runs the program (normally RunProgram inside a fresh ProgramRun)
    // until it ends. Its closing notice stays on the canvas.
    void Run(const std::function<void()>& program);
    // After a run: waits until the player asks for another.
    void WaitForRestart();

    // The keys of the session running or run last, as a key file that
    // zubzab --replay and zubzab-sim --keys-file read: in a session of
    // play every key offered to the game, at its virtual time; in a replay
    // the keys replayed. Valid until the next call.
    const std::string& RecordingText();
    // Makes the next run a replay of the key file `text`, as zubzab
    // --replay plays it, and answers "". On a bad file answers the
    // parser's message and changes nothing. Valid until the next call.
    // With `oneGame` the replay's program ends with its first game, as
    // when the level editor shows a level's clear.
    const std::string& Watch(std::string_view text, bool oneGame = false);
    // Makes the pack `text` the levels of the runs from the next on, as
    // zubzab --levels plays it, and answers ""; a replay chosen for other
    // levels is forgotten. On a bad pack answers every error, one a line,
    // and changes nothing. Valid until the next call.
    const std::string& ChooseLevels(std::string_view text);
    // The same for the ten built-in levels.
    void ChooseBuiltInLevels();
    // The name of the pack chosen; "" for the ten.
    const std::string& ChosenLevelsName() const;
    // Makes the next run one game from `level` of the levels chosen, which
    // ends the program when it ends (a level tried from the level editor),
    // and answers ""; a replay chosen is forgotten. A level the pack does
    // not have answers why, and changes nothing. Valid until the next call.
    const std::string& PlayOneGameFrom(int level);
    // How the run about to start is set up: the levels chosen last (or the
    // ten), which the host keeps while that run lives, where its first game
    // starts and whether it plays only that one.
    struct NextRun {
        const LevelPack* Levels = nullptr;
        int FirstLevel = 1;
        bool OneGame = false;
    };
    NextRun TakeNextRun();
    // Ends the run that plays at its next wait, as if its program had
    // ended, so that the page can start another at once. Answers whether
    // a run was playing.
    bool EndRun();

    // Host
    void Sleep(Machine& machine, unsigned ms) override;
    void Poll(Machine& machine) override;
    void WaitForKey(Machine& machine) override;
    void ToneChanged(const SpeakerState& tone) override;
    void ProgramEnding(Machine& machine, int status) override;

    // The page's side, called from web_host.js between the game's waits.
    // A key from the keyboard; the answer's bits are PageKeyFlags.
    int KeyDown(const PageKeyEvent& event);
    // A key by its script name (key_names.h), from the touch controls.
    int AcceptNamedKey(std::string_view name);
    // The player's pause (the page's button, the page losing the keyboard).
    void Pause();
    // The frame taken last: a serial number that moves with every new
    // one, and its picture as RGBA pixels for the canvas, of which only the
    // rows that changed since the last call (and the cursor's cell) are
    // drawn again; then the boxes in which it differs from the picture of
    // the last call, for the canvas to take only those.
    int PictureSerial() const { return pictureSerial_; }
    bool PictureIsText() const { return !frame_.IsGraphics(); }
    const std::uint8_t* PictureRgba(bool cursorOn);
    int PictureWidth() const { return rgba_.Width(); }
    std::span<const PictureBox> PictureChanges() const { return pictureChanges_; }

    static WebHost& Current();

private:
    // What was chosen for the next run besides its levels.
    void ForgetNextRun();
    // The port: the page's clock and waits, its keys and the pause.
    friend class TimelineHost<WebHost>;
    double ClockMs() const;
    void WaitUntil(double ms, bool orKey);
    std::span<const KeyStroke> TakeKeys();
    bool KeysWaiting() const { return !inbox_.empty(); }
    bool Held() const { return pause_.Paused(); }
    void WaitWhileHeld();
    // Takes a frame of the screen as it stands, for the page.
    void Capture(const Machine& machine);
    void Sound(const SpeakerState& tone, double atMs);
    void ReplayPaused(bool paused) { (void)paused; }
    void RecordingFilled();
    void Ending(Machine& machine, int status);

    int AcceptKey(KeyStroke key);
    // A key from the player while paused: it ends the pause and is nobody's.
    bool Resumed();
    void EndPause();

    std::optional<TimelineHost<WebHost>> run_;  // the host of the run going on or run last
    bool running_ = false;
    PlayerPause pause_;
    std::vector<KeyStroke> inbox_;   // keys from the page, for the next delivery
    std::vector<KeyStroke> taking_;  // the keys on their way into the machine
    std::optional<std::vector<ScheduledKey>> nextReplay_;  // what the next run replays
    TimelineKeys keys_;       // this run's: what it replays, or that it records
    int nextFirstLevel_ = 1;  // where the next run's first game starts
    bool nextOneGame_ = false;
    int firstLevel_ = 1;      // and this run's, which its recording says
    bool ending_ = false;     // EndRun was asked for
    // The pack chosen for the runs to come and the one this run plays
    // (null: the ten), by which their recordings name them.
    std::shared_ptr<const LevelPack> chosenLevels_;
    std::shared_ptr<const LevelPack> levels_;
    std::string recordingText_;  // the answers handed to the page
    std::string watchAnswer_;
    std::string levelsAnswer_;

    void ConvertRows(int first, int end);  // picture rows into rgba_

    Frame frame_;                // the screen as the game last left it at a wait
    ChangedRows changed_;        // its rows not drawn since
    bool captured_ = false;
    std::uint64_t capturedGeneration_ = 0;
    int pictureSerial_ = 0;
    Picture picture_;
    bool pictureDrawn_ = false;
    bool pictureGraphics_ = false;  // the mode picture_ was drawn in
    PictureBoxes rgba_;  // the picture as the canvas takes it
    std::span<const PictureBox> pictureChanges_;  // and where it changed at the last call
};

// What the page does with a key (the bits of KeyDown's answer).
enum PageKeyFlags : int {
    PageKeyKeepFromPage = 1,
    PageKeyToggleFullScreen = 2,
    PageKeyAccepted = 4,  // the host kept it for the game: a wait for a key may end
};
