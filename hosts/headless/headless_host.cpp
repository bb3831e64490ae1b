// SPDX-License-Identifier: MIT
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <exception>

#include "hosts/common/speaker_synth.h"
#include "machine/keys.h"

HeadlessHost::HeadlessHost() : TimelineHost(*this, TimelineKeys{.Replay = std::vector<ScheduledKey>{}}) {}

void HeadlessHost::ScheduleKeys(std::span<const ScheduledKey> keys) { AddReplayKeys(keys); }

void HeadlessHost::AtTime(std::uint64_t ms, std::function<void(const Frame&)> action) {
    // After every pending action at the same time or earlier, so that
    // actions at one time run in the order given.
    const auto at = std::upper_bound(actions_.begin() + static_cast<std::ptrdiff_t>(nextAction_), actions_.end(), ms,
                                     [](std::uint64_t time, const TimedAction& a) { return time < a.TimeMs; });
    actions_.insert(at, TimedAction{ms, std::move(action)});
}

RunOutcome HeadlessHost::Run(Machine& machine, const std::function<void()>& program) {
    machine_ = &machine;
    try {
        Begin(machine);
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

void HeadlessHost::RunAction() {
    // Taken before the action is, which may add actions and move the vector.
    auto action = std::move(actions_[nextAction_++].Action);
    CaptureFrame(*machine_, frame_);
    action(frame_);
}

void HeadlessHost::RunActionsBefore(std::uint64_t ms) {
    while (nextAction_ < actions_.size() && actions_[nextAction_].TimeMs < ms) RunAction();
}

void HeadlessHost::RunActionsUpTo(std::uint64_t ms) {
    while (nextAction_ < actions_.size() && actions_[nextAction_].TimeMs <= ms) RunAction();
}

// The program does nothing between now and `ms`, so every action on the way
// sees the screen as it stands now. The time limit may come first; a pause
// that lasts to it ends the run paused. A wait for ever is out of keys:
// nothing will change the screen again, so it stands as it is up to the
// time limit.
void HeadlessHost::WaitUntil(double ms, bool orKey) {
    (void)orKey;
    if (ms == HostForever) {
        RunActionsUpTo(until_);
        Stop(RunEnd::OutOfKeys);
    }
    const auto to = static_cast<std::uint64_t>(ms);
    if (to >= until_) StopAtLimit();
    RunActionsBefore(to);
    now_ = to;
}

void HeadlessHost::StopAtLimit() {
    if (until_ > now_) {
        RunActionsBefore(until_);
        now_ = until_;
    }
    RunActionsUpTo(now_);
    Stop(RunEnd::UntilReached);
}

void HeadlessHost::Stop(RunEnd end) {
    end_ = end;
    throw HostStop{0};
}

void HeadlessHost::Sound(const SpeakerState& tone, double atMs) {
    // Virtual time has no lateness: every change is at the game's time.
    (void)atMs;
    if (keepToneLog_) toneLog_.push_back(ToneLogEntry{now_, tone});
    if (toneSink_) toneSink_(now_, tone);
}

void HeadlessHost::TextWritten(std::string_view text) { textLog_ += text; }

void HeadlessHost::Ending(Machine& machine, int status) {
    (void)status;
    if (machine.Speaker != SpeakerState{}) {
        machine.Speaker = SpeakerState{};
        Sound(machine.Speaker, ClockMs());
    }
    RunActionsUpTo(now_);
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
