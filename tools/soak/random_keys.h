// SPDX-License-Identifier: MIT
#pragma once
// A player that hammers the keyboard: an endless, seeded stream of keys at
// random moments. Mostly steering (arrows, K, M), the prompt's letters,
// ESC, Enter, Ctrl-Break, any other key, and now and then a burst or a
// storm that overfills the key buffer. Y comes more often than N, so
// that lost games go on at their level more often than not. The same seed
// gives the same stream, so a run can be replayed.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"

class RandomKeys {
public:
    // The first key comes within two seconds after `fromMs`; one at time 0
    // is waiting before the program starts.
    explicit RandomKeys(std::uint64_t seed, std::uint64_t fromMs = 0);

    // Appends every key before `untilMs` that has not been handed out yet,
    // in time order. With `script`, also appends them as T:KEY lines for
    // zubzab-sim --keys-file.
    void Generate(std::uint64_t untilMs, std::vector<ScheduledKey>& keys, std::string* script = nullptr);

    // Room left after an event for a burst to finish in.
    static constexpr std::uint64_t BurstRoomMs = 24;
    // No two key events are further apart than this.
    static constexpr std::uint64_t LongestGapMs = 20000 + BurstRoomMs;

private:
    std::string PickKeyName();
    std::uint64_t PickGap();
    void Add(std::uint64_t timeMs, const std::string& name, std::vector<ScheduledKey>& keys, std::string* script);

    std::mt19937_64 random_;
    std::uint64_t nextEventMs_;
};

// A seed for run `index` of a soak with `seed`: well apart for neighbours.
std::uint64_t RunSeed(std::uint64_t seed, std::uint64_t index);
