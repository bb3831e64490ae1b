// SPDX-License-Identifier: MIT
#pragma once
// The bodies of the fuzz targets, apart from the fuzzer's entry points, so
// that the regression tests can replay the inputs the fuzzer found. Each
// returns what went wrong with the input (nullopt: nothing did). A crash,
// a hang or a sanitizer report is what the fuzzer looks for beyond that.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"

// Bytes as a key timeline: byte 0 picks the first level (warp 1..10), then
// three bytes per key: which key (an index into ScriptKeyNames), and the
// wait before it in ms, 16 bits little-endian. The whole program runs on the
// headless host until a little after the last key, at most
// KeyTimelineLongestRunMs, with its invariants checked after every ball
// step and every virtual second.
std::optional<std::string> FuzzKeyTimeline(std::span<const std::uint8_t> data);
constexpr std::uint64_t KeyTimelineLongestRunMs = 120'000;
constexpr std::size_t KeyTimelineMostKeys = 2000;
// The bytes that FuzzKeyTimeline reads as this warp and these keys (which
// must be in time order and have script names).
std::vector<std::uint8_t> KeyTimelineBytes(int warp, std::span<const ScheduledKey> keys);

// Byte 0 picks a parser and the rest is its input: 0 ParseDriver, 1
// ParseBitmapFont, 2 ParseStrokeFont, as they come; 3, 4, 5 the same with
// the rest taken as a payload and sealed in a good container first (so the
// checksum does not stop the fuzzer at the door). What parses is then
// registered and put to use: a driver's modes entered, a font's text drawn.
std::optional<std::string> FuzzAssets(std::span<const std::uint8_t> data);
enum class AssetInput : std::uint8_t { Driver, BitmapFont, StrokeFont, SealedDriver, SealedBitmapFont, SealedStrokeFont };

// Bytes as the text of a key script, given to ParseKeyItems and to
// ParseKeyFile. A refused script leaves the keys as they were and its
// message is short and free of control characters; an accepted one comes
// back the same from the script written out of its keys.
std::optional<std::string> FuzzKeyScript(std::span<const std::uint8_t> data);

// Byte 0 picks a source kind and the rest is its text, given to the asset
// compiler. What it compiles, the loader must take and read back as the
// same blob, and FuzzAssets must then find nothing wrong with it.
std::optional<std::string> FuzzAssetSource(std::span<const std::uint8_t> data);
enum class AssetSource : std::uint8_t { Driver, BitmapFont, StrokeFont };

// Bytes as the text of a level pack, given to ParseLevelPack. A refused
// text gives errors and no pack, at most a hundred listed, each short and
// printable; an accepted one keeps every bound of a pack and each of its
// levels is drawn on a fresh attempt's screen, as the game draws it, with
// the machine whole after each.
std::optional<std::string> FuzzLevelPack(std::span<const std::uint8_t> data);

// Bytes as up to six paths in a scratch directory (a file, a directory,
// links, a write-protected file), each byte a name or the end of a path,
// given to the output-file rules (cli/output_file.h). Looking at a path
// and a file not committed change nothing; a path without a problem is
// written and reads back, with nothing else changed; two paths are one
// file exactly when they are one place; an output that writes over a file
// (an input a program read) was known by WritesOver to do so.
std::optional<std::string> FuzzOutputPaths(std::span<const std::uint8_t> data);
