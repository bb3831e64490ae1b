#pragma once
// A fresh machine with a headless host for each test, so that console
// calls can run directly or as a whole program under Run.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/headless/headless_host.h"
#include "platform/machine.h"

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheMachine() = Machine{};
        host_ = std::make_unique<HeadlessHost>(TheMachine());
    }
    void TearDown() override {
        host_.reset();
        TheMachine() = Machine{};
    }

    Machine& machine() { return TheMachine(); }
    HeadlessHost& host() { return *host_; }
    RunOutcome Run(const std::function<void()>& program) { return host_->Run(program); }

private:
    std::unique_ptr<HeadlessHost> host_;
};
