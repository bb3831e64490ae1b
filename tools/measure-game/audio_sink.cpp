// SPDX-License-Identifier: MIT
#include "tools/measure-game/audio_sink.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/common/speaker_synth.h"

namespace {

constexpr int BytesPerSample = 2;  // 16-bit mono, as the window opens the card
constexpr long BlockNs = 10'000'000;
constexpr std::size_t BlockBytes = SpeakerSampleRate / 100 * BytesPerSample;

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void SleepUntil(double at) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(at);
    t.tv_nsec = static_cast<long>((at - static_cast<double>(t.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Reads up to `size` bytes, less only at the end.
std::size_t ReadFully(int fd, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace

int RunAudioSink(const std::string& fifo, const std::string& outFile, bool paced) {
    const int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "sink: cannot open %s: %s\n", fifo.c_str(), std::strerror(errno));
        return 2;
    }
    // The smallest pipe: the less the driver can write ahead when it starts,
    // the sooner the window host's clock has settled on the sink's.
    if (paced) fcntl(fd, F_SETPIPE_SZ, 4096);
    std::FILE* out = std::fopen(outFile.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "sink: cannot write %s: %s\n", outFile.c_str(), std::strerror(errno));
        close(fd);
        return 2;
    }
    std::vector<char> buffer(paced ? BlockBytes : 65536);
    double first = 0, last = 0, worstLate = 0;
    std::size_t total = 0;
    // Arrivals for the rate: least squares of bytes over time.
    double n = 0, st = 0, sb = 0, stt = 0, stb = 0;
    // And the rate in each stretch of 10 s: the driver's pace varies with load.
    std::vector<double> stretchRates;
    // Blocks taken late: the driver's callbacks come late with them.
    std::vector<std::pair<double, double>> lateBlocks;
    double stretchStart = 0;
    std::size_t stretchBytes = 0;
    for (long block = 0;; ++block) {
        const std::size_t got = paced ? ReadFully(fd, buffer.data(), buffer.size())
                                      : static_cast<std::size_t>(std::max<ssize_t>(0, read(fd, buffer.data(), buffer.size())));
        if (got == 0) break;
        const double now = Now();
        if (total == 0) first = now;
        last = now;
        std::fwrite(buffer.data(), 1, got, out);
        total += got;
        const double t = now - first;
        const double b = static_cast<double>(total);
        n += 1;
        st += t;
        sb += b;
        stt += t * t;
        stb += t * b;
        if (!paced && t - stretchStart >= 10) {
            stretchRates.push_back(static_cast<double>(total - stretchBytes) / BytesPerSample / (t - stretchStart));
            stretchStart = t;
            stretchBytes = total;
        }
        if (paced) {
            // Block k is taken at first + k x 10 ms, on the dot.
            const double due = first + static_cast<double>(block) * BlockNs / 1e9;
            worstLate = std::max(worstLate, now - due);
            if (now - due > 2e-3) lateBlocks.emplace_back(t, (now - due) * 1000);
            SleepUntil(first + static_cast<double>(block + 1) * BlockNs / 1e9);
        }
    }
    std::fclose(out);
    close(fd);
    const double samples = static_cast<double>(total) / BytesPerSample;
    std::printf("sink: %s, %.0f samples = %.3f s of sound, first to last block %.3f s\n", paced ? "paced" : "free",
                samples, samples / SpeakerSampleRate, last - first);
    if (n >= 2 && last > first) {
        const double slope = (n * stb - st * sb) / (n * stt - st * st) / BytesPerSample;
        std::printf("sink: samples taken per second (least squares) %.1f, %+.3f %% against %d\n", slope,
                    (slope / SpeakerSampleRate - 1) * 100, SpeakerSampleRate);
    }
    if (paced) {
        std::printf("sink: latest block %.3f ms behind its time; %zu blocks more than 2 ms late", worstLate * 1000,
                    lateBlocks.size());
        for (std::size_t i = 0; i < lateBlocks.size() && i < 12; ++i) {
            std::printf("%s %.2f s (%.1f ms)", i == 0 ? ":" : ",", lateBlocks[i].first, lateBlocks[i].second);
        }
        std::printf("%s\n", lateBlocks.size() > 12 ? ", ..." : "");
    }
    if (!stretchRates.empty()) {
        std::printf("sink: against %d, 10 s at a time:", SpeakerSampleRate);
        for (double rate : stretchRates) std::printf(" %+.2f%%", (rate / SpeakerSampleRate - 1) * 100);
        std::printf("\n");
    }
    return 0;
}
