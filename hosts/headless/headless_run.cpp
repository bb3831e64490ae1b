// SPDX-License-Identifier: MIT
#include "hosts/headless/headless_run.h"

#include "game/program.h"

// Ties a host to a program run built on it, hands the host its settings before anything runs, and
// starts either the whole program or chosen procedures through it.
HeadlessRun::HeadlessRun(HeadlessSettings settings) : program_(host_, std::move(settings.Program)) {
    host_.ScheduleKeys(settings.Keys);
    host_.StopAt(settings.UntilMs);
    host_.KeepToneLog(settings.KeepToneLog);
    if (settings.ToneSink) host_.OnToneChange(std::move(settings.ToneSink));
}

RunOutcome HeadlessRun::Run() { return Run([] { RunProgram(); }); }

RunOutcome HeadlessRun::Run(const std::function<void()>& procedures) {
    return host_.Run(program_.Hardware(), procedures);
}
