// SPDX-License-Identifier: MIT
#pragma once
// The end of a session that the window's thread cannot bring: a display
// server that is stopped or frozen holds every call into it, and with it
// the thread that would notice a stop signal and end the run. A thread of
// its own watches for the stop signals; once one has come, the run has a
// bound to end as ever, and when it has not, the watch ends it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class EndWatch {
public:
    // `late` is called on the watch's thread when the run has not ended
    // `bound` after the first stop signal; it ends the process.
    EndWatch(std::chrono::milliseconds bound, std::function<void()> late);
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;
    // The run has ended: the watch stops.
    ~EndWatch();

private:
    void Watch();

    const std::chrono::milliseconds bound_;
    const std::function<void()> late_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool over_ = false;
    std::thread thread_;  // last: it starts when all else is there
};
