// SPDX-License-Identifier: MIT
#include "tools/soak/random_keys.h"

#include <array>
#include <string_view>

#include "hosts/common/key_names.h"

namespace {

struct WeightedKey {
    std::string_view Name;  // a script key name, or a class of keys below
    int Weight;
};

// Classes of keys: one of them is drawn afresh each time.
constexpr std::string_view AnyLetter = "<letter>";
constexpr std::string_view AnyPrintable = "<printable>";
constexpr std::string_view AnyFunction = "<f-key>";
constexpr std::string_view AnyCtrlLetter = "<ctrl-letter>";

constexpr std::array<WeightedKey, 25> Keys = {{
    {"left", 12},      {"right", 12},    {"K", 10},         {"M", 10},        {"up", 2},
    {"down", 2},       {"esc", 2},       {"Y", 6},          {"N", 2},         {"y", 6},
    {"n", 2},          {"enter", 3},     {"ctrl-break", 2}, {"space", 2},     {"tab", 1},
    {"backspace", 1},  {"home", 1},      {"end", 1},        {"pgup", 1},      {"pgdn", 1},
    {"del", 1},        {AnyLetter, 8},   {AnyPrintable, 4}, {AnyFunction, 2}, {AnyCtrlLetter, 1},
}};

constexpr int TotalWeight() {
    int total = 0;
    for (const WeightedKey& key : Keys) total += key.Weight;
    return total;
}

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t RunSeed(std::uint64_t seed, std::uint64_t index) { return SplitMix(SplitMix(seed) ^ index); }

RandomKeys::RandomKeys(std::uint64_t seed, std::uint64_t fromMs) : random_(seed) {
    nextEventMs_ = fromMs + random_() % 2000;
}

std::string RandomKeys::PickKeyName() {
    int pick = static_cast<int>(random_() % TotalWeight());
    std::string_view name;
    for (const WeightedKey& key : Keys) {
        if (pick < key.Weight) {
            name = key.Name;
            break;
        }
        pick -= key.Weight;
    }
    if (name == AnyLetter) {
        const auto letter = static_cast<char>('a' + random_() % 26);
        return std::string(1, random_() % 2 ? static_cast<char>(letter - 'a' + 'A') : letter);
    }
    if (name == AnyPrintable) {
        // Any printable character but the separators of a key script.
        const auto c = static_cast<char>(33 + random_() % 94);
        return c == ',' ? std::string("comma") : std::string(1, c);
    }
    if (name == AnyFunction) return "f" + std::to_string(1 + random_() % 12);
    if (name == AnyCtrlLetter) return "ctrl-" + std::string(1, static_cast<char>('a' + random_() % 26));
    return std::string(name);
}

// Mostly quick typing, sometimes a pause long enough to lose a ball.
std::uint64_t RandomKeys::PickGap() {
    const auto roll = random_() % 100;
    auto between = [&](std::uint64_t low, std::uint64_t high) { return low + random_() % (high - low + 1); };
    if (roll < 55) return between(5, 250);
    if (roll < 85) return between(250, 2500);
    if (roll < 97) return between(2500, 8000);
    return between(8000, LongestGapMs - BurstRoomMs);
}

void RandomKeys::Add(std::uint64_t timeMs, const std::string& name, std::vector<ScheduledKey>& keys,
                     std::string* script) {
    keys.push_back(ScheduledKey{timeMs, *KeyByName(name)});
    if (script != nullptr) *script += std::to_string(timeMs) + ":" + name + "\n";
}

void RandomKeys::Generate(std::uint64_t untilMs, std::vector<ScheduledKey>& keys, std::string* script) {
    while (nextEventMs_ < untilMs) {
        const std::uint64_t at = nextEventMs_;
        const auto kind = random_() % 100;
        if (kind < 4) {
            // A storm: more keys at once than the buffer holds.
            const auto count = 16 + random_() % 25;
            for (std::uint64_t i = 0; i < count; ++i) Add(at, PickKeyName(), keys, script);
        } else if (kind < 8) {
            // A burst: a few keys a millisecond or so apart.
            const auto count = 2 + random_() % 7;
            std::uint64_t t = at;
            for (std::uint64_t i = 0; i < count; ++i, t += 1 + random_() % 3) Add(t, PickKeyName(), keys, script);
        } else {
            Add(at, PickKeyName(), keys, script);
        }
        // The next event waits for the end of a burst.
        nextEventMs_ = at + BurstRoomMs + PickGap();
    }
}
