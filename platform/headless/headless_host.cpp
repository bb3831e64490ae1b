/*
 * Runs a program in virtual time, which moves on when the program sleeps or waits for a key.
 * AdvanceTo runs the timed actions on the way, then delivers the keys that have come due. Reaching
 * until_, or waiting with no key left, throws out of the program, and Run turns that into an
 * outcome. Tones are logged with their times, so the sound can be rendered from the log
 * afterwards.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/speaker_synth.h"

HeadlessHost::HeadlessHost(Machine& machine) : machine_(machine) { machine_.AttachedHost = this; }

HeadlessHost::~HeadlessHost() {
    // Another host may have attached itself since, and its pointer must survive.
    if (machine_.AttachedHost == this) machine_.AttachedHost = nullptr;
}

void HeadlessHost::ScheduleKeys(std::span<const ScheduledKey> keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    // Keys already delivered are left out, so nextKey_ stays valid; stability keeps keys of equal
    // time in the order given.
    std::stable_sort(keys_.begin() + static_cast<std::ptrdiff_t>(nextKey_), keys_.end(),
                     [](const ScheduledKey& a, const ScheduledKey& b) { return a.TimeMs < b.TimeMs; });
}

void HeadlessHost::AtTime(std::uint64_t ms, std::function<void(const Machine&)> action) {
    // After every pending action at the same time or earlier, so that
    // actions at one time run in the order given.
    const auto at = std::upper_bound(actions_.begin() + static_cast<std::ptrdiff_t>(nextAction_), actions_.end(), ms,
                                     [](std::uint64_t time, const TimedAction& a) { return time < a.TimeMs; });
    actions_.insert(at, TimedAction{ms, std::move(action)});
}

RunOutcome HeadlessHost::Run(const std::function<void()>& program) {
    // Keys due at the start must be in the buffer before the program's first poll.
    DeliverDueKeys();
    try {
        program();
        // A program that returns has ended as if it had halted.
        ProgramEnding(0);
        return RunOutcome{RunEnd::ProgramEnded, 0, now_};
    } catch (const ProgramHalt& halt) {
        return RunOutcome{RunEnd::ProgramEnded, halt.Status, now_};
    } catch (const HostStop& stop) {
        // HostStop carries only a status; Stop has put the reason in end_ before throwing.
        return RunOutcome{end_, stop.Status, now_};
    }
}

void HeadlessHost::DeliverDueKeys() {
    while (nextKey_ < keys_.size() && keys_[nextKey_].TimeMs <= now_) {
        DeliverKey(machine_, keys_[nextKey_].Key);
        ++nextKey_;
    }
}

void HeadlessHost::RunActionsBefore(std::uint64_t ms) {
    while (nextAction_ < actions_.size() && actions_[nextAction_].TimeMs < ms) {
        // The index moves on before the call, so an action that throws is not run again.
        actions_[nextAction_++].Action(machine_);
    }
}

void HeadlessHost::RunActionsUpTo(std::uint64_t ms) {
    while (nextAction_ < actions_.size() && actions_[nextAction_].TimeMs <= ms) {
        actions_[nextAction_++].Action(machine_);
    }
}

// The program does nothing between now and `ms`, so every action on the way
// sees the screen as it stands now.
void HeadlessHost::AdvanceTo(std::uint64_t ms) {
    // Actions at exactly `ms` wait, because the program may still draw at that time: going from
    // 100 to 150, one set for 150 runs only when time next moves on or the run ends.
    RunActionsBefore(ms);
    now_ = ms;
    DeliverDueKeys();
}

void HeadlessHost::StopAtLimit() {
    if (until_ > now_) AdvanceTo(until_);
    // No later step will pick up the actions at the limit itself, so they run here.
    RunActionsUpTo(now_);
    Stop(RunEnd::UntilReached);
}

void HeadlessHost::Stop(RunEnd end) {
    end_ = end;
    throw HostStop{0};
}

void HeadlessHost::JumpToNextKey() {
    if (nextKey_ == keys_.size()) {
        // Nothing will ever change the screen again: it stands as it is up
        // to the time limit.
        RunActionsUpTo(until_);
        // now_ is not moved, so the outcome reports when the wait began, not until_.
        Stop(RunEnd::OutOfKeys);
    }
    // Callers have delivered all due keys, so this time lies after now_ and the clock cannot go
    // back.
    const std::uint64_t next = keys_[nextKey_].TimeMs;
    if (next >= until_) StopAtLimit();
    AdvanceTo(next);
}

void HeadlessHost::Sleep(unsigned ms) {
    emptyPolls_ = 0;
    const std::uint64_t deadline = now_ + ms;
    // StopAtLimit throws, so a sleep that just reaches the limit never returns: at 900 with a
    // limit of 1000, Sleep(100) ends the run.
    if (deadline >= until_) StopAtLimit();
    AdvanceTo(deadline);
}

void HeadlessHost::Poll() {
    DeliverDueKeys();
    if (!machine_.Keys.Empty()) {
        emptyPolls_ = 0;
        return;
    }
    // Empty polls below the threshold take no virtual time.
    if (++emptyPolls_ < EmptyPollsBeforeWaiting) return;
    emptyPolls_ = 0;
    JumpToNextKey();
}

void HeadlessHost::WaitForKey() {
    emptyPolls_ = 0;
    DeliverDueKeys();
    if (machine_.Keys.Empty()) JumpToNextKey();
}

void HeadlessHost::ToneChanged(const SpeakerState& tone) { toneLog_.push_back(ToneLogEntry{now_, tone}); }

void HeadlessHost::TextWritten(std::string_view text) { textLog_ += text; }

void HeadlessHost::ProgramEnding(int status) {
    (void)status;
    // A tone still sounding gets a closing entry in the log through ToneChanged.
    machine_.SetSpeaker(SpeakerState{});
    RunActionsUpTo(now_);
    end_ = RunEnd::ProgramEnded;
}

std::string HeadlessHost::SoundLogText() const {
    std::string text;
    for (const ToneLogEntry& entry : toneLog_) {
        // A 440 Hz tone at 1200 ms gives "1200 440"; silence gives 0.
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
        // The last block may be short: 10000 samples go out as 4096, 4096 and 1808. The sink must
        // use or copy each part before returning, as the block is reused.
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
