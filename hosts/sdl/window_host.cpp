#include "hosts/sdl/window_host.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

// Behind the chain of delays by more than this (the machine was suspended
// or very busy), the chain starts afresh instead of rushing to catch up.
constexpr Clock::duration MaxBehind = 250ms;
// A program that polls the keyboard this often in a row without a delay is
// waiting for a key: from then on each poll waits a little for input.
constexpr unsigned PollsBeforeWaiting = 100;
constexpr Clock::duration PollWait = 10ms;
// A tone change is stamped at most this long before it is made: a game
// that drew for longer after its last delay makes its sound now.
constexpr Clock::duration MaxStampLag = 10ms;
// WaitForKey looks again this often; a key or a stop wakes it sooner.
constexpr Clock::duration KeyWaitSlice = 100ms;

}  // namespace

WindowHost::WindowHost(WindowLink& link, SpeakerOutput& speaker) : link_(link), speaker_(speaker) {}

void WindowHost::Sleep(Machine& machine, unsigned ms) {
    link_.TakeKeys(machine);
    Publish(machine);
    const Clock::time_point now = Clock::now();
    // Each delay ends where the one before it should have ended, so the
    // lateness of waking up never adds up over many short delays.
    if (!paced_ || now - deadline_ > MaxBehind) deadline_ = now;
    deadline_ += std::chrono::milliseconds(ms);
    paced_ = true;
    emptyPolls_ = 0;
    link_.WaitUntil(deadline_, false);
    link_.TakeKeys(machine);
}

void WindowHost::Poll(Machine& machine) {
    link_.TakeKeys(machine);
    if (!machine.Keys.Empty()) {
        emptyPolls_ = 0;
        return;
    }
    if (emptyPolls_ < PollsBeforeWaiting) {
        ++emptyPolls_;
        // Polls between the delays of play leave the handing over to the
        // delays; a loop without delays shows what it draws at once.
        if (!paced_) Publish(machine);
        return;
    }
    paced_ = false;
    Publish(machine);
    link_.WaitUntil(Clock::now() + PollWait, true);
    link_.TakeKeys(machine);
}

void WindowHost::WaitForKey(Machine& machine) {
    paced_ = false;
    emptyPolls_ = 0;
    for (;;) {
        Publish(machine);
        link_.TakeKeys(machine);
        if (!machine.Keys.Empty()) return;
        link_.WaitUntil(Clock::now() + KeyWaitSlice, true);
    }
}

void WindowHost::ToneChanged(const SpeakerState& tone) {
    // A tone change belongs to the moment the game's delays have reached,
    // not to when this thread happened to wake up: a delay that ends late
    // is followed by a shorter one, and the sound must not follow that
    // jitter. Sound(f); Delay(3); NoSound() is 3 ms of sound, every time.
    const Clock::time_point now = Clock::now();
    Clock::time_point when = now;
    if (paced_) when = std::clamp(deadline_, now - MaxStampLag, now);
    speaker_.ToneChanged(tone.Divisor, when);
}

void WindowHost::Publish(const Machine& machine) {
    if (publishedOnce_ && machine.VideoGeneration == published_) return;
    link_.Publish(machine);
    published_ = machine.VideoGeneration;
    publishedOnce_ = true;
}
