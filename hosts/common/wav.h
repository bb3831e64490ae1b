#pragma once
// WAV files of 16-bit mono sound, written as they are rendered so that a
// long run needs no buffer of its own.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

class WavWriter {
public:
    // Opens `path` for writing; check IsOpen.
    WavWriter(const std::string& path, int sampleRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Append(std::span<const std::int16_t> samples);
    // Puts the final sizes in the header and closes the file. False when
    // anything could not be written.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    int sampleRate_;
    std::uint64_t samples_ = 0;
    bool failed_ = false;
};

// A whole file at once. False when it could not be written.
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate);
