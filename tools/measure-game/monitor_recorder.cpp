// SPDX-License-Identifier: MIT
#include "tools/measure-game/monitor_recorder.h"

#include <pulse/pulseaudio.h>
#include <time.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs on the main loop's thread whenever the context changes state, and wakes `Wait`, which then
// looks at the state for itself.
void Signal(pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }
void SignalStream(pa_stream*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

}  // namespace

// The loop's lock is held from before its thread starts until the stream is ready, and given up
// only while `Wait` sleeps, so no state change slips by between a check and the sleep. `take` must
// be ready for use at once: it can be called before this constructor returns.
MonitorRecorder::MonitorRecorder(const std::string& source, int fragmentMs, Take take) : take_(std::move(take)) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) throw std::runtime_error("no main loop for the sound server");
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "zubzab-game-measure");
    if (context_ == nullptr) {
        Close();
        throw std::runtime_error("no connection to the sound server");
    }
    pa_context_set_state_callback(context_, Signal, loop_);
    pa_threaded_mainloop_lock(loop_);
    try {
        // With NOAUTOSPAWN a missing server is an error here, rather than a reason for the library
        // to start one.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop_) < 0) {
            throw std::runtime_error("cannot reach the sound server");
        }
        Wait([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }, "the sound server");
        const pa_sample_spec spec{PA_SAMPLE_S16LE, Rate, 1};
        stream_ = pa_stream_new(context_, "monitor", &spec, nullptr);
        if (stream_ == nullptr) throw std::runtime_error("the sound server refused a record stream");
        pa_stream_set_state_callback(stream_, SignalStream, loop_);
        pa_stream_set_read_callback(stream_, Readable, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        // In bytes: 48 samples a millisecond, two bytes each, so 2 ms asks for 192.
        attr.fragsize = static_cast<std::uint32_t>(Rate / 1000 * fragmentMs * 2);
        // The timing flags keep the server's timing coming and estimate between its updates;
        // `Readable` needs this for its latency. ADJUST_LATENCY has the server fit the source's
        // own latency to `fragsize`.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                          PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) {
            throw std::runtime_error("cannot record " + source);
        }
        Wait([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }, source.c_str());
    } catch (...) {
        // `Close` stops the loop by joining its thread, which needs this lock to finish: holding
        // it there would deadlock.
        pa_threaded_mainloop_unlock(loop_);
        Close();
        throw;
    }
    pa_threaded_mainloop_unlock(loop_);
}

MonitorRecorder::~MonitorRecorder() { Close(); }

// Call with the loop's lock held. Any signal ends the sleep, so `done` is asked again each time; a
// failed connection or stream throws instead of waiting for ever.
void MonitorRecorder::Wait(const std::function<bool()>& done, const char* what) {
    while (!done()) {
        const bool failed = pa_context_get_state(context_) == PA_CONTEXT_FAILED ||
                            pa_context_get_state(context_) == PA_CONTEXT_TERMINATED ||
                            (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_FAILED);
        if (failed) throw std::runtime_error(std::string("the sound server failed us: ") + what);
        pa_threaded_mainloop_wait(loop_);
    }
}

// The thread stops first, so that no callback runs while the stream and context are released. The
// null checks let it clear up after a constructor that got only part of the way.
void MonitorRecorder::Close() {
    if (loop_ != nullptr) pa_threaded_mainloop_stop(loop_);
    if (stream_ != nullptr) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
    stream_ = nullptr;
    context_ = nullptr;
    loop_ = nullptr;
}

void MonitorRecorder::Readable(pa_stream* stream, std::size_t, void* self) {
    auto& recorder = *static_cast<MonitorRecorder*>(self);
    std::vector<std::int16_t> silence;
    while (pa_stream_readable_size(stream) > 0) {
        // The latency at the read index, before the read moves it.
        pa_usec_t latency = 0;
        int negative = 0;
        const bool timed = pa_stream_get_latency(stream, &latency, &negative) == 0;
        const double now = NowMs();
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        std::span<const std::int16_t> samples;
        if (data != nullptr) {
            samples = {static_cast<const std::int16_t*>(data), bytes / 2};
        } else {
            // A hole: the server had nothing there.
            silence.assign(bytes / 2, 0);
            samples = silence;
        }
        const double latencyMs = static_cast<double>(latency) / 1e3;
        // At `now` 1000 ms, a latency of 5 ms gives 995 as the time played; a negative one gives
        // 1005, still to come.
        recorder.take_(samples, now,
                       !timed ? std::numeric_limits<double>::quiet_NaN() : negative ? now + latencyMs : now - latencyMs);
        // Only after `take_`: the span may point into the stream's own buffer, which is valid
        // until the drop. Without the drop, the next peek would return the same fragment.
        pa_stream_drop(stream);
    }
}
