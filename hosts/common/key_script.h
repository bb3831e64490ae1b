// SPDX-License-Identifier: MIT
#pragma once
// Key scripts: items "T:KEY", KEY pressed at virtual time T ms. KEY is a
// single printable character as typed or a key name (see KeyByName), or
// "pause", the Pause key, which holds the game until the next key. Items
// are separated by commas or blanks. zubzab-sim reads them; the window
// writes its recordings in them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input_file.h"
#include "machine/machine.h"

struct ScheduledKey {
    std::uint64_t TimeMs = 0;
    KeyStroke Key;
    // The Pause key: it goes into no buffer; the host holds the game until
    // the next key, which ends the pause and is not given to the game.
    bool Pause = false;
    bool operator==(const ScheduledKey&) const = default;
};

// The latest time a script or a limit may name: about 31 years, far beyond
// any run, and small enough that a window's clock can wait for it: in the
// nanoseconds of a steady clock it is 10^18, and the clock's 2^63 leave
// room for more than 200 years of uptime on top.
inline constexpr std::uint64_t LatestMs = 1'000'000'000'000ULL;

// A time in milliseconds: decimal digits only, at most LatestMs.
std::optional<std::uint64_t> ParseMs(std::string_view text);
// Why ParseMs refused `text`, for a message: "is not a number", or "is too
// large (...)" for digits beyond LatestMs.
std::string WhyNotMs(std::string_view text);

// A key file larger than this is refused before it is parsed: no real
// script comes near it, and /dev/zero would never end.
inline constexpr std::size_t MaxKeyFileBytes = MaxInputFileBytes;

// The most keys a program takes from all its scripts and key files
// together: a key every 50 ms for more than half a day, and a bound on the
// memory they take however many files there are.
inline constexpr std::size_t MaxScriptKeys = 1'000'000;

// The level pack a recording was played with, named in its key file by a
// comment line of its own, `# pack "NAME" sha256 HEX`, the name written as
// a pack file writes it and HEX the SHA-256 of the pack's text. Readers of
// keys alone skip it as a comment. A recording of the ten built-in levels
// names no pack, as recordings always did.
struct RecordedPack {
    std::string Name;
    std::string Sha256;  // 64 lower-case hex digits
    bool operator==(const RecordedPack&) const = default;
};

// The comment line that names `pack`, without its line end.
std::string RecordedPackLine(const RecordedPack& pack);

// Where the game of a recording starts when not at level 1 (a run warped
// ahead, or a level tried from the page's level editor): a comment line of
// its own after the heading, `# from level N`, which readers of keys alone
// skip (zubzab-sim replays such a file with --warp N).
std::string FirstLevelLine(int level);
// `keyFile` (as KeyFileText writes it) with that line after its heading;
// unchanged for level 1.
std::string StartingAtLevel(std::string keyFile, int level);
// The level that the line of `contents` names, 1 without one; a damaged
// line, or a second one, answers why, as a message that names its line.
std::optional<std::string> RecordedFirstLevel(std::string_view contents, int& level);

// Why a recording made with `recorded` cannot be played with `playing`
// (nullopt for either: the ten built-in levels): a message that says which
// pack it needs; nullopt when they are the same.
std::optional<std::string> RecordedPackProblem(const std::optional<RecordedPack>& recorded,
                                               const std::optional<RecordedPack>& playing);

// Appends the items of `text` to `keys`. On a bad item, or on more than
// MaxScriptKeys keys in all, returns a message that quotes it (see Quoted),
// and `keys` is left as it was.
std::optional<std::string> ParseKeyItems(std::string_view text, std::vector<ScheduledKey>& keys);

// The same from the contents of a file: one or more items per line, and a
// '#' at the start of a line or after a blank or comma starts a comment
// that runs to the end of the line (so "500:#" still presses '#'). A
// byte order mark at the very start is no item. The pack the file names,
// if it names one, goes to `pack` when given; a damaged pack line, or a
// second one, is a bad line.
std::optional<std::string> ParseKeyFile(std::string_view contents, std::vector<ScheduledKey>& keys,
                                        std::optional<RecordedPack>* pack = nullptr);

// Reads the key file at `path` into `keys` (and its pack into `pack`). On
// failure a message that names the path: it cannot be read, it is too
// large, or which item is bad.
std::optional<std::string> ReadKeyFile(const std::string& path, std::vector<ScheduledKey>& keys,
                                       std::optional<RecordedPack>* pack = nullptr);

// One item as a script writes it ("1200:left", "80:pause"); nullopt for a
// key stroke that no name reads as.
std::optional<std::string> KeyItemText(const ScheduledKey& key);

// A whole key file: `heading` as its first line, a comment, the line that
// names `pack` when there is one, then one item per line; `trailer`, when
// not empty, is a last comment line. A key that no name reads as is
// written as a comment saying so, never dropped silently.
std::string KeyFileText(std::string_view heading, std::span<const ScheduledKey> keys, std::string_view trailer = {},
                        const std::optional<RecordedPack>& pack = std::nullopt);
