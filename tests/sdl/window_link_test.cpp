// The meeting point of the game's thread and the window's thread, and the
// host the game sees: keys arrive in the BIOS buffer, stops unwind the
// game, and the window gets the newest screen.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "hosts/sdl/speaker_output.h"
#include "hosts/sdl/window_host.h"
#include "hosts/sdl/window_link.h"
#include "machine/frame.h"
#include "machine/host.h"
#include "machine/keys.h"

namespace {

using namespace std::chrono_literals;

TEST(WindowLink, KeysReachTheBufferAsTheBiosHoldsThem) {
    WindowLink link;
    Machine machine;
    link.PressKey(KeyStroke{'y', 21});
    link.PressKey(LeftKey);
    link.PressKey(CtrlBreakKey);
    link.TakeKeys(machine);
    ASSERT_EQ(machine.Keys.Count(), 3);
    EXPECT_EQ(machine.Keys.Pop(), (KeyStroke{'y', 21}));
    EXPECT_EQ(machine.Keys.Pop(), LeftKey);
    EXPECT_EQ(machine.Keys.Pop(), CtrlBreakKey);
    EXPECT_TRUE(machine.BreakPressed) << "Ctrl-Break goes the break path";

    // A full buffer drops what comes after, as the PC's did.
    for (int i = 0; i < 20; ++i) link.PressKey(KeyStroke{'a', 30});
    link.TakeKeys(machine);
    EXPECT_EQ(machine.Keys.Count(), KeyBuffer::Capacity);
}

TEST(WindowLink, AStopUnwindsTheGameFromEveryWait) {
    WindowLink link;
    Machine machine;
    link.RequestStop(0);
    EXPECT_THROW(link.TakeKeys(machine), HostStop);
    EXPECT_THROW(link.WaitUntil(std::chrono::steady_clock::now() + 1h, false), HostStop);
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
    Machine machine;
    std::thread window([&] {
        std::this_thread::sleep_for(20ms);
        link.PressKey(EscKey);
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    link.WaitUntil(deadline, true);
    EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the key did not end the wait";
    window.join();
    link.TakeKeys(machine);
    ASSERT_FALSE(machine.Keys.Empty());
    EXPECT_EQ(machine.Keys.Pop(), EscKey);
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

// The host's waits, without a window or a sound card behind them.
struct WindowHostTest : testing::Test {
    WindowLink link;
    Machine machine;
    SpeakerOutput speaker{SpeakerOutput::Card::None};
    WindowHost host{link, speaker};
};

TEST_F(WindowHostTest, KeysTypedDuringADelayAreWaitingAfterIt) {
    using Clock = std::chrono::steady_clock;
    // The key comes 20 ms into a delay of 300 ms: well inside it.
    Clock::time_point pressedAt;
    std::thread window([&] {
        std::this_thread::sleep_for(20ms);
        pressedAt = Clock::now();
        link.PressKey(RightKey);
    });
    host.Sleep(machine, 300);
    const Clock::time_point delayEnded = Clock::now();
    window.join();
    ASSERT_LT(pressedAt, delayEnded) << "the key did not come during the delay";
    ASSERT_EQ(machine.Keys.Count(), 1);
    EXPECT_EQ(machine.Keys.Pop(), RightKey);
}

TEST_F(WindowHostTest, TheScreenIsHandedOverOnlyWhenItChanged) {
    host.Sleep(machine, 0);
    ASSERT_NE(link.TakeFrame(), nullptr) << "the first wait shows the screen";
    host.Sleep(machine, 0);
    EXPECT_EQ(link.TakeFrame(), nullptr) << "nothing changed, nothing to show";
    machine.VideoChanged();
    link.PressKey(EscKey);
    host.WaitForKey(machine);
    EXPECT_NE(link.TakeFrame(), nullptr) << "a wait for a key shows what changed";
}

TEST_F(WindowHostTest, APollingLoopWithoutDelaysStillSeesKeys) {
    for (int i = 0; i < 150; ++i) host.Poll(machine);
    EXPECT_TRUE(machine.Keys.Empty());
    link.PressKey(KeyStroke{'n', 49});
    host.Poll(machine);
    ASSERT_EQ(machine.Keys.Count(), 1);
    EXPECT_EQ(machine.Keys.Pop().Char, 'n');
}

}  // namespace
