// SPDX-License-Identifier: MIT
// The meeting point of the game's thread and the window's thread: keys go
// over in order, stops unwind the game, pauses hold it, and the window gets
// the newest screen.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "hosts/sdl/sdl_resources.h"
#include "hosts/sdl/window_link.h"
#include "machine/frame.h"
#include "machine/host.h"
#include "machine/keys.h"

namespace {

using namespace std::chrono_literals;

TEST(WindowLink, KeysGoToTheGameInTheOrderTyped) {
    WindowLink link;
    EXPECT_FALSE(link.KeysWaiting());
    link.PostKey(KeyStroke{'y', 21});
    link.PostKey(LeftKey);
    link.PostKey(CtrlBreakKey);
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
        link.PostKey(EscKey);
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
    // The pause ends only once the game has seen it, however late the
    // game's thread gets to its wait.
    std::promise<void> seen;
    std::thread window([&, seen = seen.get_future()] {
        std::this_thread::sleep_for(20ms);
        link.SetPaused(true);
        seen.wait();
        std::this_thread::sleep_for(20ms);
        link.SetPaused(false);
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    link.WaitUntil(deadline, false);
    EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the pause did not end the wait";
    EXPECT_TRUE(link.Paused());
    seen.set_value();
    link.WaitWhilePaused();
    EXPECT_FALSE(link.Paused());
    window.join();
}

TEST(WindowLink, TheWindowGetsWhatChangedOnceAndAllOfTheFirstScreen) {
    WindowLink link;
    Machine machine;
    machine.Mode = VideoMode::Graphics;
    Frame shown;
    ChangedRows changed;
    EXPECT_FALSE(link.TakeFrame(shown, changed)) << "nothing was handed over yet";

    machine.Pixel(3, 4) = 2;
    link.Capture(machine);
    machine.Pixel(3, 4) = 1;
    link.Capture(machine);
    ASSERT_TRUE(link.TakeFrame(shown, changed));
    EXPECT_EQ(shown.Graphics(), FrameOf(machine).Graphics()) << "the newest screen, not the first";
    for (int row = 0; row < ScreenHeight; ++row) ASSERT_TRUE(changed.Has(row)) << "the first screen is all new, row " << row;
    EXPECT_FALSE(link.TakeFrame(shown, changed)) << "a change is handed over once";

    changed.Clear();
    machine.Pixel(10, 150) = 3;
    machine.Pixel(319, 199) = 2;
    link.Capture(machine);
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
    link.Capture(machine);
    ASSERT_TRUE(link.TakeFrame(shown, changed));
    for (int step = 0; step < 5; ++step) {
        machine.Pixel(step, 0) = 1;
        link.Capture(machine);
        ASSERT_TRUE(link.TakeFrame(shown, changed));
    }
    EXPECT_EQ(WakeUps(link), 0) << "the game woke a window that was looking anyway";

    // A window that hurries to show a key's effect asks for the next change.
    link.WakeOnNextChange();
    link.Capture(machine);
    EXPECT_EQ(WakeUps(link), 0) << "nothing changed yet";
    machine.Pixel(50, 50) = 3;
    link.Capture(machine);
    EXPECT_EQ(WakeUps(link), 1);
    ASSERT_TRUE(link.TakeFrame(shown, changed));

    // The window found nothing and sleeps: the next change wakes it, once.
    EXPECT_FALSE(link.TakeFrame(shown, changed));
    link.Capture(machine);
    EXPECT_EQ(WakeUps(link), 0) << "nothing changed: nothing to wake for";
    machine.Pixel(100, 100) = 2;
    link.Capture(machine);
    machine.Pixel(101, 100) = 2;
    link.Capture(machine);
    EXPECT_EQ(WakeUps(link), 1);
    EXPECT_TRUE(link.TakeFrame(shown, changed));
}

}  // namespace
