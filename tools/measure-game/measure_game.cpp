// SPDX-License-Identifier: MIT
// Measurements of the real game in its window, from outside: what came out
// of the speaker, what the window shows and when. Run by scripts/measure-game,
// which provides the display, plays the game and reads /proc.
//
//   zubzab-game-measure audio FILE [SCALE]       the game's sounds in a recording (raw 16-bit mono 48 kHz, or WAV)
//   zubzab-game-measure compare FILE LOG [TOLERANCE_MS] [--notes] [--one-offset]
//                                                 a recording against zubzab-sim's --sound-log for the same keys;
//                                                 exit status 1 if a note or a rest is off by more than the
//                                                 tolerance (8 ms); --one-offset: one for the whole recording
//   zubzab-game-measure sink FIFO OUT paced|free  the far end of SDL's disk audio driver
//   zubzab-game-measure screen NAME=SHOT.txt...   which of the screens (zubzab-sim --shot text files) the window
//                                                 shows, with the share of its drawn pixels that match
//   zubzab-game-measure start-up COUNT PROGRAM    from exec to the introduction's text in the window, COUNT times
//   zubzab-game-measure latency COUNT             key to picture in play: COUNT steering keys typed, each timed
//                                                 until the window shows the paddle turning
//   zubzab-game-measure click-latency COUNT [SECONDS [MONITOR [FRAGMENT_MS]]]
//                                                 picture to sound in play: each bounce's turning step's picture
//                                                 against its click's first sample in the sink, read from
//                                                 standard input, or from the server's MONITOR source and
//                                                 timed as the sink played it

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tools/measure-game/audio_sink.h"
#include "tools/measure-game/game_sounds.h"
#include "tools/measure-game/key_latency.h"
#include "tools/measure-game/sound_compare.h"
#include "tools/measure-game/window_probe.h"
#include "hosts/common/speaker_synth.h"

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zubzab-game-measure audio FILE [SCALE]\n"
                 "       zubzab-game-measure compare FILE SOUND_LOG [TOLERANCE_MS] [--notes] [--one-offset]\n"
                 "       zubzab-game-measure sink FIFO OUT paced|free\n"
                 "       zubzab-game-measure screen NAME=SHOT.txt...\n"
                 "       zubzab-game-measure start-up COUNT PROGRAM\n"
                 "       zubzab-game-measure latency COUNT\n"
                 "       zubzab-game-measure click-latency COUNT [SECONDS] <SINK.raw\n"
                 "       zubzab-game-measure click-latency COUNT SECONDS MONITOR [FRAGMENT_MS]\n");
    return 2;
}

// Raw 16-bit mono samples, or a WAV file such as zubzab-sim writes.
std::optional<std::vector<std::int16_t>> ReadRecording(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zubzab-game-measure: cannot read %s\n", file.c_str());
        return std::nullopt;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t from = 0;
    // A WAV file from zubzab-sim: the samples follow the "data" chunk's header.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        from = 12;
        while (from + 8 <= bytes.size() && std::memcmp(bytes.data() + from, "data", 4) != 0) {
            std::uint32_t size = 0;
            std::memcpy(&size, bytes.data() + from + 4, 4);
            from += 8 + size;
        }
        from += 8;
    }
    std::vector<std::int16_t> samples(from < bytes.size() ? (bytes.size() - from) / 2 : 0);
    std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
    return samples;
}

int Audio(const std::string& file, double scale) {
    const auto samples = ReadRecording(file);
    if (!samples) return 2;
    ReportGameSounds(*samples, SpeakerSampleRate, scale);
    return 0;
}

int Compare(const std::string& file, const std::string& logFile, const CompareOptions& options) {
    const auto samples = ReadRecording(file);
    std::ifstream in(logFile);
    if (!samples || !in) {
        if (samples) std::fprintf(stderr, "zubzab-game-measure: cannot read %s\n", logFile.c_str());
        return 2;
    }
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CompareSounds(*samples, SpeakerSampleRate, log, options).Passed() ? 0 : 1;
}

std::vector<std::uint8_t> ReadShot(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::uint8_t> screen;
    std::string line;
    while (std::getline(in, line)) {
        for (char c : line) {
            if (c >= '0' && c <= '3') screen.push_back(static_cast<std::uint8_t>(c - '0'));
        }
    }
    return screen;
}

int WhichScreen(const std::vector<std::string>& references) {
    struct Reference {
        std::string Name;
        std::vector<std::uint8_t> Pixels;
    };
    std::vector<Reference> known;
    for (const std::string& item : references) {
        const auto equals = item.find('=');
        if (equals == std::string::npos) return Usage();
        Reference reference{item.substr(0, equals), ReadShot(item.substr(equals + 1))};
        if (reference.Pixels.size() != 320 * 200) {
            std::fprintf(stderr, "screen: %s is not a 320x200 shot\n", item.c_str());
            return 2;
        }
        known.push_back(std::move(reference));
    }
    const XConnection x;
    const auto window = FindWindow(x.Get(), "ZubZab");
    const auto picture = window ? Grab(x.Get(), *window) : std::nullopt;
    if (!picture) {
        std::printf("none 0\n");
        return 1;
    }
    const std::vector<std::uint8_t> screen = CgaScreen(*picture);
    std::string best = "none";
    double bestShare = 0;
    for (const Reference& reference : known) {
        // Most of every screen is background: compare what is drawn.
        std::size_t same = 0, drawn = 0;
        for (std::size_t i = 0; i < screen.size(); ++i) {
            if (screen[i] == 0 && reference.Pixels[i] == 0) continue;
            ++drawn;
            same += screen[i] == reference.Pixels[i];
        }
        const double share = drawn == 0 ? 0.0 : static_cast<double>(same) / static_cast<double>(drawn);
        if (share > bestShare) {
            bestShare = share;
            best = reference.Name;
        }
    }
    std::printf("%s %.4f\n", best.c_str(), bestShare);
    return 0;
}

int StartUp(int count, char** program) {
    const XConnection x;
    std::vector<double> times, windows, gaps;
    for (int run = 0; run < count; ++run) {
        const double start = NowMs();
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execv(program[0], program);
            std::_Exit(127);
        }
        double windowAt = -1, lastWithout = -1, firstWith = -1;
        int status = 0;
        bool ended = false;
        std::optional<FastGrabber> grabber;
        while (NowMs() - start < 20000) {
            const double before = NowMs();
            if (!grabber) {
                if (const auto window = FindWindow(x.Get(), "ZubZab")) {
                    if (windowAt < 0) windowAt = NowMs() - start;
                    grabber.emplace(x.Get(), *window);
                }
            }
            const auto cyan = grabber ? grabber->LightCyanNow() : std::nullopt;
            if (grabber && !cyan) grabber.reset();  // it went away: look for it afresh
            if (cyan && *cyan >= 50) {
                firstWith = NowMs() - start;
                break;
            }
            lastWithout = before - start;
            if (waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                break;
            }
            usleep(1000);
        }
        if (!ended) {
            kill(child, SIGTERM);
            waitpid(child, &status, 0);
        }
        if (firstWith < 0) {
            if (ended) {
                std::printf("start-up run %d: %s ended (status %d) before showing the introduction\n", run + 1, program[0],
                            WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            } else {
                std::printf("start-up run %d: no introduction seen within 20 s\n", run + 1);
            }
            continue;
        }
        std::printf("start-up run %d: window at %.1f ms, introduction shown between %.1f and %.1f ms after exec; exit %d\n",
                    run + 1, windowAt, lastWithout, firstWith, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        times.push_back(firstWith);
        windows.push_back(windowAt);
        gaps.push_back(firstWith - lastWithout);
        usleep(300000);
    }
    if (times.empty()) return 1;
    std::sort(times.begin(), times.end());
    std::sort(windows.begin(), windows.end());
    std::printf("start-up, exec to the introduction on screen: median %.1f ms, min %.1f, max %.1f (%zu runs)\n",
                times[times.size() / 2], times.front(), times.back(), times.size());
    std::printf("start-up, exec to the window found: median %.1f ms\n", windows[windows.size() / 2]);
    std::printf("resolution: one look at the window takes up to %.1f ms (the picture came within that before the time given)\n",
                *std::max_element(gaps.begin(), gaps.end()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string what = argv[1];
    try {
        if (what == "audio") {
            const double scale = argc > 3 ? std::atof(argv[3]) : 1.0;
            if (!(scale > 0)) return Usage();
            return Audio(argv[2], scale);
        }
        if (what == "compare" && argc >= 4) {
            CompareOptions options;
            std::vector<std::string> plain;
            for (int i = 2; i < argc; ++i) {
                const std::string arg = argv[i];
                if (arg == "--notes") {
                    options.Verbose = true;
                } else if (arg == "--one-offset") {
                    options.OneOffset = true;
                } else {
                    plain.push_back(arg);
                }
            }
            if (plain.size() == 3) options.ToleranceMs = std::atof(plain[2].c_str());
            if (plain.size() < 2 || plain.size() > 3 || !(options.ToleranceMs > 0)) return Usage();
            return Compare(plain[0], plain[1], options);
        }
        if (what == "sink" && argc == 5) return RunAudioSink(argv[2], argv[3], std::string(argv[4]) == "paced");
        if (what == "screen") return WhichScreen(std::vector<std::string>(argv + 2, argv + argc));
        if (what == "latency" && argc == 3 && std::atoi(argv[2]) >= 1) return MeasureKeyLatency(std::atoi(argv[2]));
        if (what == "click-latency" && argc >= 3 && argc <= 6 && std::atoi(argv[2]) >= 1) {
            const double seconds = argc >= 4 ? std::atof(argv[3]) : 300;
            const int fragmentMs = argc == 6 ? std::atoi(argv[5]) : 2;
            if (seconds > 0 && fragmentMs >= 1 && fragmentMs <= 500) {
                return MeasureClickLatency(std::atoi(argv[2]), seconds, argc >= 5 ? argv[4] : "", fragmentMs);
            }
        }
        if (what == "start-up" && argc >= 4 && std::atoi(argv[2]) >= 1) return StartUp(std::atoi(argv[2]), argv + 3);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zubzab-game-measure: %s\n", failure.what());
        return 1;
    }
    return Usage();
}
