// SPDX-License-Identifier: MIT
#pragma once
// A fresh run of the program for each test, on the headless host, so that
// console calls can run directly or under Run on its clock.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "hosts/headless/headless_run.h"
#include "machine/machine.h"

class MachineTest : public ::testing::Test {
protected:
    Machine& machine() { return run_->Hardware(); }
    HeadlessRun& run() { return *run_; }
    RunOutcome Run(const std::function<void()>& program) { return run_->Run(program); }
    // A new run in place of this one: a machine as at power-on, a clock at 0.
    void StartFreshRun() {
        run_.reset();
        run_.emplace(Settings());
    }

private:
    // The sound is what many of these tests look at: it is kept.
    static HeadlessSettings Settings() { return {.KeepToneLog = true}; }

    std::optional<HeadlessRun> run_{std::in_place, Settings()};
};
