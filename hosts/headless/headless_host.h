// SPDX-License-Identifier: MIT
#pragma once
// A host without a window: virtual time that moves only when the program
// waits, keys from a script, frames at given times, and a record of every
// tone and every text written. The same script gives the same run, every
// time. HeadlessRun (headless_run.h) puts it together with a run of the
// program for zubzab-sim, the tools and the tests.

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "hosts/common/key_script.h"
#include "hosts/common/timeline_host.h"
#include "machine/frame.h"
#include "machine/host.h"
#include "machine/machine.h"

struct ToneLogEntry {
    std::uint64_t TimeMs = 0;
    SpeakerState Tone;
};

enum class RunEnd {
    ProgramEnded,  // the program ended itself (Halt)
    UntilReached,  // the clock reached the time limit
    OutOfKeys,     // the program waited for a key and the script had none left
    Stopped,       // whoever ran it stopped it (Stop, from a hook or an action)
    Failed,        // the program threw an exception; Failure says what
};

struct RunOutcome {
    RunEnd End = RunEnd::ProgramEnded;
    int Status = 0;           // the program's exit status when it ended
    std::uint64_t TimeMs = 0; // virtual time at the end
    std::string Failure;      // with RunEnd::Failed
};

// The one host (timeline_host.h) over virtual time: its clock moves only
// when the game waits, to the end of the wait, and every key is a replay's.
class HeadlessHost final : public TimelineHost<HeadlessHost> {
public:
    static constexpr std::uint64_t NoLimit = std::numeric_limits<std::uint64_t>::max();

    HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Set up before Run. Keys with the same time arrive together, in the
    // order given; keys at time 0 are waiting when the program starts. A
    // pause holds the game from its time to the next key's, which ends it
    // and is not given to the game: no delay runs on meanwhile, and the
    // speaker is silent until the game goes on.
    void ScheduleKeys(std::span<const ScheduledKey> keys);
    // The run stops when the clock reaches `ms`. A pause whose ending key
    // comes at or after it holds the game to the limit: the run ends paused.
    void StopAt(std::uint64_t ms) { until_ = ms; }
    // Keep every change of the tone, for ToneLog, SoundLogText and
    // RenderSound. Off, nothing of the sound is kept, so that however long
    // a run is its memory stays flat.
    void KeepToneLog(bool keep) { keepToneLog_ = keep; }
    // `sink` hears every change of the tone as it comes, with its time:
    // for whoever writes the sound out as the run goes.
    void OnToneChange(std::function<void(std::uint64_t ms, const SpeakerState& tone)> sink) { toneSink_ = std::move(sink); }
    // `action` sees the screen as it stands at virtual time `ms`, after all
    // that the program did at that time. Actions at the same time run in
    // the order given. A time after the end of the run is never reached,
    // except when the run ends waiting for a key: the screen then stands
    // still up to the time limit.
    void AtTime(std::uint64_t ms, std::function<void(const Frame&)> action);

    // Runs `program` (normally RunProgram) on `machine` until it ends or the
    // host stops it. An exception other than the host's own ends the run as
    // RunEnd::Failed.
    RunOutcome Run(Machine& machine, const std::function<void()>& program);
    // Ends the run from inside it (a ball-step hook, a timed action).
    [[noreturn]] void Stop();

    std::uint64_t Now() const { return now_; }
    // Empty unless KeepToneLog was asked for.
    const std::vector<ToneLogEntry>& ToneLog() const { return toneLog_; }
    // One line per change of the speaker: "<t ms> <hz, 0 for silence>".
    std::string SoundLogText() const;
    // Every character written to the text screen, as written.
    const std::string& TextLog() const { return textLog_; }
    // The tones from time 0 to now through the speaker synthesiser, handed
    // to `sink` block by block.
    void RenderSound(int sampleRate, const std::function<void(std::span<const std::int16_t>)>& sink) const;
    std::vector<std::int16_t> RenderSound(int sampleRate) const;

    void TextWritten(std::string_view text) override;

private:
    // The port: virtual time, and no typed keys.
    friend class TimelineHost<HeadlessHost>;
    double ClockMs() const { return static_cast<double>(now_); }
    void WaitUntil(double ms, bool orKey);
    std::span<const KeyStroke> TakeKeys() { return {}; }
    bool KeysWaiting() const { return false; }
    bool Held() const { return false; }
    void WaitWhileHeld() {}
    void Capture(const Machine& machine) { machine_ = &machine; }
    void Sound(const SpeakerState& tone, double atMs);
    void ReplayPaused(bool paused) { (void)paused; }
    void RecordingFilled() {}
    void Ending(Machine& machine, int status);

    struct TimedAction {
        std::uint64_t TimeMs;
        std::function<void(const Frame&)> Action;
    };

    void RunActionsBefore(std::uint64_t ms);  // those at times < ms
    void RunActionsUpTo(std::uint64_t ms);    // those at times <= ms
    void RunAction();
    [[noreturn]] void StopAtLimit();
    [[noreturn]] void Stop(RunEnd end);

    const Machine* machine_ = nullptr;  // the machine of the run, for the actions
    std::vector<TimedAction> actions_;
    std::size_t nextAction_ = 0;
    Frame frame_;  // the frame actions see, taken afresh for each
    std::uint64_t now_ = 0;
    std::uint64_t until_ = NoLimit;
    RunEnd end_ = RunEnd::ProgramEnded;
    bool keepToneLog_ = false;
    std::vector<ToneLogEntry> toneLog_;
    std::function<void(std::uint64_t, const SpeakerState&)> toneSink_;
    std::string textLog_;
};
