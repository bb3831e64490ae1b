// The meeting point of the game's thread and the window's thread, and the
// host the game sees: keys arrive in the BIOS buffer, stops unwind the
// game, and the window gets the newest screen.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/sdl/speaker_output.h"
#include "platform/sdl/window_host.h"
#include "platform/sdl/window_link.h"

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

TEST(WindowLink, TheWindowGetsTheNewestScreenOnce) {
    WindowLink link;
    Machine machine;
    EXPECT_EQ(link.TakePicture(), nullptr);
    machine.Pixel(3, 4) = 2;
    machine.VideoChanged();
    link.Publish(machine);
    machine.Pixel(3, 4) = 1;
    machine.VideoChanged();
    link.Publish(machine);
    const auto picture = link.TakePicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Pixel(3, 4), 1);
    EXPECT_EQ(picture->VideoGeneration, machine.VideoGeneration);
    EXPECT_EQ(link.TakePicture(), nullptr) << "a picture is handed over once";
}

// The host's waits, without a window or a sound card behind them.
struct WindowHostTest : testing::Test {
    WindowLink link;
    Machine machine;
    SpeakerOutput speaker{SpeakerOutput::Card::None};
    WindowHost host{machine, link, speaker};
};

TEST_F(WindowHostTest, KeysTypedDuringADelayAreWaitingAfterIt) {
    std::thread window([&] {
        std::this_thread::sleep_for(5ms);
        link.PressKey(RightKey);
    });
    window.join();
    host.Sleep(20);
    ASSERT_EQ(machine.Keys.Count(), 1);
    EXPECT_EQ(machine.Keys.Pop(), RightKey);
}

TEST_F(WindowHostTest, TheScreenIsHandedOverOnlyWhenItChanged) {
    host.Sleep(0);
    ASSERT_NE(link.TakePicture(), nullptr) << "the first wait shows the screen";
    host.Sleep(0);
    EXPECT_EQ(link.TakePicture(), nullptr) << "nothing changed, nothing to show";
    machine.VideoChanged();
    link.PressKey(EscKey);
    host.WaitForKey();
    EXPECT_NE(link.TakePicture(), nullptr) << "a wait for a key shows what changed";
}

TEST_F(WindowHostTest, APollingLoopWithoutDelaysStillSeesKeys) {
    for (int i = 0; i < 150; ++i) host.Poll();
    EXPECT_TRUE(machine.Keys.Empty());
    link.PressKey(KeyStroke{'n', 49});
    host.Poll();
    ASSERT_EQ(machine.Keys.Count(), 1);
    EXPECT_EQ(machine.Keys.Pop().Char, 'n');
}

}  // namespace
