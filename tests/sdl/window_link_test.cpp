// The meeting point of the game's thread and the window's thread, and the
// host the game sees: keys arrive in the BIOS buffer, stops unwind the
// game, and the window gets the newest screen.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hosts/sdl/sdl_resources.h"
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

TEST(WindowLink, TheWindowGetsWhatChangedOnceAndAllOfTheFirstScreen) {
    WindowLink link;
    Machine machine;
    machine.Mode = VideoMode::Graphics;
    Frame shown;
    ChangedRows changed;
    EXPECT_FALSE(link.TakeFrame(shown, changed)) << "nothing was handed over yet";

    machine.Pixel(3, 4) = 2;
    link.Publish(machine);
    machine.Pixel(3, 4) = 1;
    link.Publish(machine);
    ASSERT_TRUE(link.TakeFrame(shown, changed));
    EXPECT_EQ(shown.Graphics(), FrameOf(machine).Graphics()) << "the newest screen, not the first";
    for (int row = 0; row < ScreenHeight; ++row) ASSERT_TRUE(changed.Has(row)) << "the first screen is all new, row " << row;
    EXPECT_FALSE(link.TakeFrame(shown, changed)) << "a change is handed over once";

    changed.Clear();
    machine.Pixel(10, 150) = 3;
    machine.Pixel(319, 199) = 2;
    link.Publish(machine);
    ASSERT_TRUE(link.TakeFrame(shown, changed));
    EXPECT_EQ(shown.Graphics(), FrameOf(machine).Graphics());
    for (int row = 0; row < ScreenHeight; ++row) {
        ASSERT_EQ(changed.Has(row), row == 150 || row == 199) << "row " << row;
    }
}

// Counts the wake-ups waiting in SDL's queue, and takes them out.
int WakeUps(const WindowLink& link) {
    SDL_Event events[8];
    return SDL_PeepEvents(events, 8, SDL_GETEVENT, link.WakeEvent(), link.WakeEvent());
}

TEST(WindowLink, TheGameWakesTheWindowOnlyWhenItWaitsForNews) {
    const SdlSubsystem events(SDL_INIT_EVENTS);
    ASSERT_TRUE(events) << SDL_GetError();
    WindowLink link;
    Machine machine;
    machine.Mode = VideoMode::Graphics;
    Frame shown;
    ChangedRows changed;

    // Streaming: the window finds news at every look and wakes on its own.
    link.Publish(machine);
    ASSERT_TRUE(link.TakeFrame(shown, changed));
    for (int step = 0; step < 5; ++step) {
        machine.Pixel(step, 0) = 1;
        link.Publish(machine);
        ASSERT_TRUE(link.TakeFrame(shown, changed));
    }
    EXPECT_EQ(WakeUps(link), 0) << "the game woke a window that was looking anyway";

    // A window that hurries to show a key's effect asks for the next change.
    link.WakeOnNextChange();
    link.Publish(machine);
    EXPECT_EQ(WakeUps(link), 0) << "nothing changed yet";
    machine.Pixel(50, 50) = 3;
    link.Publish(machine);
    EXPECT_EQ(WakeUps(link), 1);
    ASSERT_TRUE(link.TakeFrame(shown, changed));

    // The window found nothing and sleeps: the next change wakes it, once.
    EXPECT_FALSE(link.TakeFrame(shown, changed));
    link.Publish(machine);
    EXPECT_EQ(WakeUps(link), 0) << "nothing changed: nothing to wake for";
    machine.Pixel(100, 100) = 2;
    link.Publish(machine);
    machine.Pixel(101, 100) = 2;
    link.Publish(machine);
    EXPECT_EQ(WakeUps(link), 1);
    EXPECT_TRUE(link.TakeFrame(shown, changed));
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
    Frame shown;
    ChangedRows changed;
    host.Sleep(machine, 0);
    ASSERT_TRUE(link.TakeFrame(shown, changed)) << "the first wait shows the screen";
    host.Sleep(machine, 0);
    EXPECT_FALSE(link.TakeFrame(shown, changed)) << "nothing changed, nothing to show";
    machine.Cell(5, 7).Char = 'Z';
    machine.VideoChanged();
    link.PressKey(EscKey);
    host.WaitForKey(machine);
    changed.Clear();
    ASSERT_TRUE(link.TakeFrame(shown, changed)) << "a wait for a key shows what changed";
    EXPECT_EQ(shown.Text().Cell(5, 7).Char, 'Z');
    EXPECT_TRUE(changed.Has(7));
    EXPECT_FALSE(changed.Has(6));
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
