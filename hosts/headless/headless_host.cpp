// SPDX-License-Identifier: MIT
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <exception>

#include "hosts/common/speaker_synth.h"
#include "machine/keys.h"

void HeadlessHost::ScheduleKeys(std::span<const ScheduledKey> keys) { keys_.Add(keys); }

void HeadlessHost::AtTime(std::uint64_t ms, std::function<void(const Frame&)> action) {
    // After every pending action at the same time or earlier, so that
    // actions at one time run in the order given.
    const auto at = std::upper_bound(actions_.begin() + static_cast<std::ptrdiff_t>(nextAction_), actions_.end(), ms,
                                     [](std::uint64_t time, const TimedAction& a) { return time < a.TimeMs; });
    actions_.insert(at, TimedAction{ms, std::move(action)});
}

RunOutcome HeadlessHost::Run(Machine& machine, const std::function<void()>& program) {
    try {
        DeliverDueKeys(machine);
        program();
        // A program that returns has ended as if it had halted.
        ProgramEnding(machine, 0);
        return RunOutcome{RunEnd::ProgramEnded, 0, now_, {}};
    } catch (const ProgramHalt& halt) {
        return RunOutcome{RunEnd::ProgramEnded, halt.Status, now_, {}};
    } catch (const HostStop& stop) {
        return RunOutcome{end_, stop.Status, now_, {}};
    } catch (const std::exception& error) {
        return RunOutcome{RunEnd::Failed, 0, now_, error.what()};
    }
}

void HeadlessHost::Stop() { Stop(RunEnd::Stopped); }

void HeadlessHost::DeliverDueKeys(Machine& machine) {
    keys_.DeliverDue(machine, [this] { return now_; }, [&](std::uint64_t) { Pause(machine); });
}

// The pause (HoldPaused) in virtual time: the screen stands still from the
// pause to the key that ends it, and the time limit may come first.
void HeadlessHost::Pause(Machine& machine) {
    HoldPaused(machine.Speaker, [this](const SpeakerState& tone) { ToneChanged(tone); }, [&] {
        const ScheduledKey* end = keys_.PeekPauseEnd();
        if (end == nullptr) {
            RunActionsUpTo(machine, until_);
            Stop(RunEnd::OutOfKeys);
        }
        const std::uint64_t resume = end->TimeMs;
        if (PauseReachesLimit(resume, until_)) StopAtLimit(machine);
        keys_.TakeNext();
        RunActionsBefore(machine, resume);
        now_ = resume;
    });
}

void HeadlessHost::RunAction(const Machine& machine) {
    // Taken before the action is, which may add actions and move the vector.
    auto action = std::move(actions_[nextAction_++].Action);
    CaptureFrame(machine, frame_);
    action(frame_);
}

void HeadlessHost::RunActionsBefore(const Machine& machine, std::uint64_t ms) {
    while (nextAction_ < actions_.size() && actions_[nextAction_].TimeMs < ms) RunAction(machine);
}

void HeadlessHost::RunActionsUpTo(const Machine& machine, std::uint64_t ms) {
    while (nextAction_ < actions_.size() && actions_[nextAction_].TimeMs <= ms) RunAction(machine);
}

// The program does nothing between now and `ms`, so every action on the way
// sees the screen as it stands now. A pause on the way holds the program
// where it stands, and its time runs on after the pause.
void HeadlessHost::AdvanceTo(Machine& machine, std::uint64_t ms) {
    while (const ScheduledKey* pause = keys_.PauseBy(ms)) {
        const std::uint64_t pausedAt = pause->TimeMs;
        if (pausedAt >= until_) break;
        RunActionsBefore(machine, pausedAt);
        now_ = pausedAt;
        DeliverDueKeys(machine);  // up to the pause, and the pause itself
        ms += now_ - pausedAt;
    }
    if (ms >= until_) StopAtLimit(machine);
    RunActionsBefore(machine, ms);
    now_ = ms;
    DeliverDueKeys(machine);
}

void HeadlessHost::StopAtLimit(Machine& machine) {
    if (until_ > now_) {
        RunActionsBefore(machine, until_);
        now_ = until_;
    }
    RunActionsUpTo(machine, now_);
    Stop(RunEnd::UntilReached);
}

void HeadlessHost::Stop(RunEnd end) {
    end_ = end;
    throw HostStop{0};
}

void HeadlessHost::JumpToNextKey(Machine& machine) {
    if (keys_.Done()) {
        // Nothing will ever change the screen again: it stands as it is up
        // to the time limit.
        RunActionsUpTo(machine, until_);
        Stop(RunEnd::OutOfKeys);
    }
    AdvanceTo(machine, keys_.Next().TimeMs);
}

void HeadlessHost::Sleep(Machine& machine, unsigned ms) {
    emptyPolls_.Reset();
    AdvanceTo(machine, now_ + ms);
}

void HeadlessHost::Poll(Machine& machine) {
    DeliverDueKeys(machine);
    if (!machine.Keys.Empty()) {
        emptyPolls_.Reset();
        return;
    }
    if (emptyPolls_.Count()) JumpToNextKey(machine);
}

void HeadlessHost::WaitForKey(Machine& machine) {
    emptyPolls_.Reset();
    DeliverDueKeys(machine);
    if (machine.Keys.Empty()) JumpToNextKey(machine);
}

void HeadlessHost::ToneChanged(const SpeakerState& tone) {
    if (keepToneLog_) toneLog_.push_back(ToneLogEntry{now_, tone});
    if (toneSink_) toneSink_(now_, tone);
}

void HeadlessHost::TextWritten(std::string_view text) { textLog_ += text; }

void HeadlessHost::ProgramEnding(Machine& machine, int status) {
    (void)status;
    if (machine.Speaker != SpeakerState{}) {
        machine.Speaker = SpeakerState{};
        ToneChanged(machine.Speaker);
    }
    RunActionsUpTo(machine, now_);
    end_ = RunEnd::ProgramEnded;
}

std::string HeadlessHost::SoundLogText() const {
    std::string text;
    for (const ToneLogEntry& entry : toneLog_) {
        text += std::to_string(entry.TimeMs) + ' ' + std::to_string(entry.Tone.Hz) + '\n';
    }
    return text;
}

void HeadlessHost::RenderSound(int sampleRate,
                               const std::function<void(std::span<const std::int16_t>)>& sink) const {
    ToneSequencer sequencer(sampleRate);
    for (const ToneLogEntry& entry : toneLog_) {
        sequencer.Schedule(ToneEvent{SampleAtMs(entry.TimeMs, sampleRate), entry.Tone.Divisor});
    }
    const std::uint64_t total = SampleAtMs(now_, sampleRate);
    std::vector<std::int16_t> block(4096);
    while (sequencer.Position() < total) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), total - sequencer.Position()));
        const std::span<std::int16_t> part(block.data(), count);
        sequencer.Render(part);
        sink(part);
    }
}

std::vector<std::int16_t> HeadlessHost::RenderSound(int sampleRate) const {
    std::vector<std::int16_t> samples;
    RenderSound(sampleRate, [&](std::span<const std::int16_t> part) { samples.insert(samples.end(), part.begin(), part.end()); });
    return samples;
}
