// SPDX-License-Identifier: MIT
#include "tools/soak/crash_note.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ZUBZAB_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUBZAB_SANITIZED 1
#endif
#endif
#ifdef ZUBZAB_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Keeps a run's label and virtual clock in static storage, so that a handler can print them
// without building any string at that moment. The two Set functions refresh these values as a run
// goes on. The signal handler, the sanitizer callback and WriteCrashNote each end in PutWhere,
// which reads them back. Until a label is set, the initial text stands in its place.
char runLine[256] = "before the first run";
std::atomic<std::uint64_t> runTimeMs{0};

// write may take only part of the text, so the loop moves on by what was taken; an error or a zero
// result drops the rest.
void Put(const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void Put(const char* text) { Put(text, std::strlen(text)); }

// Digits fill the buffer from its end: 407 stores 7, then 0, then 4. Testing after the first digit
// lets 0 print as "0".
void PutNumber(std::uint64_t value) {
    char digits[24];
    std::size_t at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Put(digits + at, sizeof digits - at);
}

void PutWhere() {
    Put(" in ");
    Put(runLine);
    Put(" at virtual time ");
    PutNumber(runTimeMs.load(std::memory_order_relaxed));
    Put(" ms\n");
}

[[maybe_unused]] void OnFatalSignal(int signal) {
    Put("zubzab-soak: CRASH, signal ");
    PutNumber(static_cast<std::uint64_t>(signal));
    PutWhere();
    // Let the default action finish the job.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

[[maybe_unused]] void OnSanitizerDeath() {
    Put("zubzab-soak: CRASH (sanitizer report above)");
    PutWhere();
}

}  // namespace

void InstallCrashNote() {
#ifdef ZUBZAB_SANITIZED
    // The sanitizer's own handlers give the better report; add the run to it.
    __sanitizer_set_death_callback(OnSanitizerDeath);
#else
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, OnFatalSignal);
#endif
}

void SetCrashNoteRun(std::string_view run) {
    // Leaves one byte for the terminator that strlen in Put relies on.
    const std::size_t length = std::min(run.size(), sizeof runLine - 1);
    std::memcpy(runLine, run.data(), length);
    runLine[length] = '\0';
}

void SetCrashNoteTime(std::uint64_t ms) { runTimeMs.store(ms, std::memory_order_relaxed); }

void WriteCrashNote(const char* what) {
    Put("zubzab-soak: ");
    Put(what);
    PutWhere();
}
