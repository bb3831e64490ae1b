// The meeting point of the game's thread and the window's thread: keys go
// over in order, stops unwind the game, pauses hold it, and the window gets
// the newest screen.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "hosts/sdl/window_link.h"
#include "machine/frame.h"
#include "machine/host.h"
#include "machine/keys.h"

namespace {

using namespace std::chrono_literals;

TEST(WindowLink, KeysGoToTheGameInTheOrderTyped) {
    WindowLink link;
    EXPECT_FALSE(link.KeysWaiting());
    link.PressKey(KeyStroke{'y', 21});
    link.PressKey(LeftKey);
    link.PressKey(CtrlBreakKey);
    EXPECT_TRUE(link.KeysWaiting());
    const auto keys = link.TakeKeys();
    EXPECT_EQ(std::vector<KeyStroke>(keys.begin(), keys.end()), (std::vector<KeyStroke>{{'y', 21}, LeftKey, CtrlBreakKey}));
    EXPECT_FALSE(link.KeysWaiting());
    EXPECT_TRUE(link.TakeKeys().empty()) << "each key goes over once";
}

TEST(WindowLink, AStopUnwindsTheGameFromEveryWait) {
    WindowLink link;
    link.SetPaused(true);
    link.RequestStop(0);
    EXPECT_THROW(link.TakeKeys(), HostStop);
    EXPECT_THROW(link.WaitUntil(std::chrono::steady_clock::now() + 1h, false), HostStop);
    EXPECT_THROW(link.WaitWhilePaused(), HostStop);
}

TEST(WindowLink, WaitsEndEarlyForAStopFromTheOtherThread) {
    WindowLink link;
    std::thread window([&] {
        std::this_thread::sleep_for(20ms);
        link.RequestStop(0);
    });
    // Without the wake-up this would wait a minute and then not throw.
    EXPECT_THROW(link.WaitUntil(std::chrono::steady_clock::now() + 60s, false), HostStop);
    window.join();
}

TEST(WindowLink, AWaitForAKeyEndsWithTheKey) {
    WindowLink link;
    std::thread window([&] {
        std::this_thread::sleep_for(20ms);
        link.PressKey(EscKey);
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    link.WaitUntil(deadline, true);
    EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the key did not end the wait";
    window.join();
    const auto keys = link.TakeKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], EscKey);
}

TEST(WindowLink, APauseEndsAWaitAndHoldsTheGameUntilItEnds) {
    WindowLink link;
    std::thread window([&] {
        std::this_thread::sleep_for(20ms);
        link.SetPaused(true);
        std::this_thread::sleep_for(50ms);
        link.SetPaused(false);
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    link.WaitUntil(deadline, false);
    EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the pause did not end the wait";
    link.WaitWhilePaused();
    EXPECT_FALSE(link.Paused());
    window.join();
}

TEST(WindowLink, TheWindowGetsTheNewestFrameOnce) {
    WindowLink link;
    Machine machine;
    machine.Mode = VideoMode::Graphics;
    EXPECT_EQ(link.TakeFrame(), nullptr);
    machine.Pixel(3, 4) = 2;
    machine.VideoChanged();
    link.Publish(std::make_unique<Frame>(FrameOf(machine)));
    machine.Pixel(3, 4) = 1;
    machine.VideoChanged();
    link.Publish(std::make_unique<Frame>(FrameOf(machine)));
    const auto frame = link.TakeFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Graphics().Pixel(3, 4), 1);
    EXPECT_EQ(frame->Generation, machine.VideoGeneration);
    EXPECT_EQ(link.TakeFrame(), nullptr) << "a frame is handed over once";
}

}  // namespace
