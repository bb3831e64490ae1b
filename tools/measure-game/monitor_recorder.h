// SPDX-License-Identifier: MIT
#pragma once
// A sink's monitor recorded through the sound server's own protocol (a
// PulseAudio server, or PipeWire's pulse service), each fragment with the
// time at which the sink played its first sample, as the server's timing
// says: a record stream's latency on a monitor is the time since the sample
// at its read index was played, less than nothing when the sink has not yet
// played what it let us see.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

class MonitorRecorder {
public:
    // The samples of one fragment (16-bit mono at `Rate`), when they reached
    // us and when the first of them was played (NaN if the server could not
    // say), on CLOCK_MONOTONIC in ms.
    using Take = std::function<void(std::span<const std::int16_t> samples, double arrivedMs, double playedMs)>;
    static constexpr int Rate = 48000;

    // Records `source` (a sink's monitor, "NAME.monitor") of the server that
    // PULSE_SERVER names, in fragments of about `fragmentMs`; `take` runs on
    // the recorder's own thread. Throws std::runtime_error if that fails.
    MonitorRecorder(const std::string& source, int fragmentMs, Take take);
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;
    ~MonitorRecorder();

private:
    static void Readable(pa_stream* stream, std::size_t bytes, void* self);
    void Wait(const std::function<bool()>& done, const char* what);
    void Close();

    Take take_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
};
