// SPDX-License-Identifier: MIT
#pragma once
// One whole run of the program without a window, in virtual time: the one
// way in which zubzab-sim, the soak, the fuzzers, script-search, the
// benchmarks and the tests run the game. It owns its host and its run of the
// program, so a fresh HeadlessRun is a fresh machine, game record and clock.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "game/run.h"
#include "hosts/headless/headless_host.h"

struct HeadlessSettings {
    std::vector<ScheduledKey> Keys;                 // what is pressed when
    std::uint64_t UntilMs = HeadlessHost::NoLimit;  // where the clock stops the run
    bool KeepToneLog = false;                       // see HeadlessHost::KeepToneLog
    std::function<void(std::uint64_t ms, const SpeakerState& tone)> ToneSink;  // see HeadlessHost::OnToneChange
    RunSettings Program;                            // the first level, the assets
};

class HeadlessRun {
public:
    explicit HeadlessRun(HeadlessSettings settings = {});
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // Set up before Run (or from a hook or action during it).
    void ScheduleKeys(std::span<const ScheduledKey> keys) { host_.ScheduleKeys(keys); }
    void StopAt(std::uint64_t ms) { host_.StopAt(ms); }
    // See HeadlessHost::AtTime.
    void AtTime(std::uint64_t ms, std::function<void(const Frame&)> action) { host_.AtTime(ms, std::move(action)); }
    // See ProgramRun::OnBallStep; `Game` is the run's record meanwhile.
    void OnBallStep(std::function<void()> hook) { program_.OnBallStep(std::move(hook)); }

    // The whole program, from its entry, until it ends or the host stops it.
    RunOutcome Run();
    // Some of the game's procedures, in this run and on its clock: for the
    // tests of single screens and steps.
    RunOutcome Run(const std::function<void()>& procedures);
    // Ends the run from inside it (a ball-step hook, a timed action).
    [[noreturn]] void Stop() { host_.Stop(); }

    Machine& Hardware() { return program_.Hardware(); }
    std::uint64_t Now() const { return host_.Now(); }
    const std::vector<ToneLogEntry>& ToneLog() const { return host_.ToneLog(); }
    std::string SoundLogText() const { return host_.SoundLogText(); }
    const std::string& TextLog() const { return host_.TextLog(); }
    void RenderSound(int sampleRate, const std::function<void(std::span<const std::int16_t>)>& sink) const {
        host_.RenderSound(sampleRate, sink);
    }
    std::vector<std::int16_t> RenderSound(int sampleRate) const { return host_.RenderSound(sampleRate); }

private:
    HeadlessHost host_;
    ProgramRun program_;
};
