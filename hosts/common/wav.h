// SPDX-License-Identifier: MIT
#pragma once
// WAV files of 16-bit mono sound. The header comes first and holds the
// length, so a file is written front to back, to a disk or a pipe alike.

#include <cstdint>
#include <span>
#include <string>

// The 44-byte header of a file of `samples` samples. Its sizes are 32-bit:
// a longer run keeps all its sound, and the header says as much as it can.
std::string WavHeader(int sampleRate, std::uint64_t samples);
// Samples as the file holds them (little-endian), appended to `out`.
void AppendWavSamples(std::span<const std::int16_t> samples, std::string& out);

// A whole file at once, put in place only when complete
// (cli/output_file.h). False when it could not be written.
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate);
