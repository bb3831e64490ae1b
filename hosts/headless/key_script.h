#pragma once
// Key scripts for the headless host: items "T:KEY", KEY pressed at virtual
// time T ms. KEY is a single printable character as typed or a key name
// (see KeyByName). Items are separated by commas or blanks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_host.h"

// The latest time a script or a limit may name: far beyond any run, and
// small enough that adding a delay to it cannot overflow.
inline constexpr std::uint64_t LatestMs = 1'000'000'000'000'000ULL;

// A time in milliseconds: decimal digits only, at most LatestMs.
std::optional<std::uint64_t> ParseMs(std::string_view text);
// Why ParseMs refused `text`, for a message: "is not a number", or "is too
// large (...)" for digits beyond LatestMs.
std::string WhyNotMs(std::string_view text);

// A key file larger than this is refused before it is parsed: no real
// script comes near it, and /dev/zero would never end.
inline constexpr std::size_t MaxKeyFileBytes = 64 * 1024 * 1024;

// Appends the items of `text` to `keys`. On a bad item returns a message
// that quotes it (see Quoted), and `keys` is left as it was.
std::optional<std::string> ParseKeyItems(std::string_view text, std::vector<ScheduledKey>& keys);

// The same from the contents of a file: one or more items per line, and a
// '#' at the start of a line or after a blank or comma starts a comment
// that runs to the end of the line (so "500:#" still presses '#').
std::optional<std::string> ParseKeyFile(std::string_view contents, std::vector<ScheduledKey>& keys);
