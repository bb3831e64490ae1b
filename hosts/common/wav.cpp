// SPDX-License-Identifier: MIT
#include "hosts/common/wav.h"

#include <string_view>

#include "cli/output_file.h"

namespace {

// Builds a WAV file as bytes in a string, low byte first whatever the machine's own byte order.
// WriteWav joins header and samples in memory before handing them to WriteOutputFile. A caller
// that writes block by block calls WavHeader first, with the final sample count, then
// AppendWavSamples for each block.
void Put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::string WavHeader(int sampleRate, std::uint64_t samples) {
    const std::uint64_t bytes = samples * 2;
    // The cap leaves room for the 36 added below: 0xFFFFFFD0 + 36 is 0xFFFFFFF4, which still fits
    // in 32 bits.
    const auto dataBytes = static_cast<std::uint32_t>(bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : bytes);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::string h = "RIFF";
    Put32(h, 36 + dataBytes);
    h += "WAVEfmt ";
    Put32(h, 16);        // size of the format chunk
    Put16(h, 1);         // PCM
    Put16(h, 1);         // mono
    Put32(h, rate);
    Put32(h, rate * 2);  // bytes per second
    Put16(h, 2);         // bytes per frame
    Put16(h, 16);        // bits per sample
    h += "data";
    Put32(h, dataBytes);
    return h;
}

void AppendWavSamples(std::span<const std::int16_t> samples, std::string& out) {
    out.reserve(out.size() + samples.size() * 2);
    // The cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
    for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
}

bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate) {
    std::string file = WavHeader(sampleRate, samples.size());
    AppendWavSamples(samples, file);
    return !WriteOutputFile(path, file).has_value();
}
