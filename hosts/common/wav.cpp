#include "hosts/common/wav.h"

#include <string_view>
#include <vector>

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The 44-byte header of a PCM file with `dataBytes` of samples.
std::vector<std::uint8_t> Header(int sampleRate, std::uint32_t dataBytes) {
    std::vector<std::uint8_t> h;
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    for (char c : std::string_view("RIFF")) h.push_back(static_cast<std::uint8_t>(c));
    Put32(h, 36 + dataBytes);
    for (char c : std::string_view("WAVEfmt ")) h.push_back(static_cast<std::uint8_t>(c));
    Put32(h, 16);        // size of the format chunk
    Put16(h, 1);         // PCM
    Put16(h, 1);         // mono
    Put32(h, rate);
    Put32(h, rate * 2);  // bytes per second
    Put16(h, 2);         // bytes per frame
    Put16(h, 16);        // bits per sample
    for (char c : std::string_view("data")) h.push_back(static_cast<std::uint8_t>(c));
    Put32(h, dataBytes);
    return h;
}

}  // namespace

WavWriter::WavWriter(const std::string& path, int sampleRate) : sampleRate_(sampleRate) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return;
    const auto header = Header(sampleRate_, 0);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
}

WavWriter::~WavWriter() { Close(); }

void WavWriter::Append(std::span<const std::int16_t> samples) {
    if (file_ == nullptr) return;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (std::int16_t s : samples) Put16(bytes, static_cast<std::uint16_t>(s));
    failed_ |= std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
    samples_ += samples.size();
}

bool WavWriter::Close() {
    if (file_ == nullptr) return !failed_;
    // The sizes are 32-bit; a longer run keeps its sound but the header
    // says as much as it can hold.
    const std::uint64_t bytes = samples_ * 2;
    const auto dataBytes = static_cast<std::uint32_t>(bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : bytes);
    const auto header = Header(sampleRate_, dataBytes);
    failed_ |= std::fseek(file_, 0, SEEK_SET) != 0;
    failed_ |= std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    failed_ |= std::fclose(file_) != 0;
    file_ = nullptr;
    return !failed_;
}

bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate) {
    WavWriter writer(path, sampleRate);
    if (!writer.IsOpen()) return false;
    writer.Append(samples);
    return writer.Close();
}
