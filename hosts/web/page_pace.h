#pragma once
// The game's own timeline (the sum of its delays) against the page's
// clock. A browser clamps short timers to 4 ms or more and wakes a page
// late as it pleases, so a delay cannot be one timer each: the page waits
// only while the game is ahead of its timeline, and a wait that ends late
// is made up by the delays after it, which then do not wait at all. So a
// Delay(2) costs 2 ms on average, and the pace over a minute is the sum of
// the delays. Times are the page's milliseconds, hidden time left out.

class PagePace {
public:
    // A Delay of `ms` starts at `now`: how long the page should wait, 0
    // when the game is behind its timeline (or only a hair ahead).
    double Delay(double now, unsigned ms);

    // A wait that is not one of a chain of delays (for a key, a prompt
    // polled without delays): the next delay starts a new chain from its
    // own moment.
    void Unpaced() { paced_ = false; }

    // The moment a tone change made at `now` belongs to: where the chain
    // of delays has got to, so that a wait that ended late or a hair early
    // does not move the sound (Sound; Delay(3); NoSound is 3 ms of sound,
    // every time).
    double ToneTime(double now) const;

    // Whether a game that has not waited since `lastYield` must give the
    // page a moment now (to draw, to take in keys), behind or not.
    static bool MustYield(double now, double lastYield);

private:
    double deadline_ = 0.0;  // where the chain of delays has got to
    bool paced_ = false;
};

// Behind its timeline by more than this (the machine was very busy), the
// game starts a new chain instead of rushing to catch up.
constexpr double PaceMaxBehindMs = 250.0;
// Ahead by less than this, the page does not wait: a timer could not be
// that short, and the next delays make up for it.
constexpr double PaceMinWaitMs = 1.0;
// A tone change is stamped at most this long before it is made: a game
// that drew for longer after its last delay makes its sound now.
constexpr double PaceMaxStampLagMs = 10.0;
// A game behind its timeline still gives the page a moment this often.
constexpr double PaceMaxBusyMs = 50.0;
