// The standard streams of standard_streams.h in Windows' terms. A program
// started without a console (the game, a GUI program, from a double-click or
// from a console) has no standard handles: it takes those of the console it
// was started from, if any, so that its closing notice reaches the player's
// console, and NUL for the rest. A write that a full pipe holds is given up
// after the bound by cancelling it.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "cli/standard_streams.h"

namespace {

bool IsClosed(int fd) { return _get_osfhandle(fd) < 0; }

// Puts `fd` (and the C library's stream on it) on the device `device`.
void Reopen(int fd, const wchar_t* device) {
    FILE* stream = fd == 0 ? stdin : fd == 1 ? stdout : stderr;
    if (_wfreopen(device, fd == 0 ? L"r" : L"w", stream) == nullptr) return;
    const DWORD which = fd == 0 ? STD_INPUT_HANDLE : fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

}  // namespace

ClosedStreams OpenStandardStreams() {
    ClosedStreams closed{IsClosed(0), IsClosed(1), IsClosed(2)};
    if (closed.Output || closed.Error) {
        // The console of the program that started this one, when there is one.
        const bool console = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
        if (closed.Output) Reopen(1, console ? L"CONOUT$" : L"NUL");
        if (closed.Error) Reopen(2, console ? L"CONOUT$" : L"NUL");
        // Written to a console, the notice is what the player sees.
        closed.Output = closed.Output && !console;
        closed.Error = closed.Error && !console;
    }
    if (closed.Input) Reopen(0, L"NUL");
    for (int fd = 0; fd < 3; ++fd) _setmode(fd, _O_BINARY);
    // A console shows the closing notice's colours as a terminal does.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (DWORD mode = 0; GetConsoleMode(output, &mode)) SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return closed;
}

bool WriteWithin(int fd, std::string_view bytes, std::chrono::milliseconds bound) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    bool written = false;
    HANDLE writerThread = nullptr;
    // The write runs on a thread of its own, which is cancelled when the
    // reader has not taken the bytes in time.
    std::thread writer([&] {
        {
            const std::lock_guard lock(mutex);
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &writerThread, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        }
        bool ok = true;
        std::string_view left = bytes;
        while (ok && !left.empty()) {
            DWORD wrote = 0;
            ok = WriteFile(handle, left.data(), static_cast<DWORD>(std::min<std::size_t>(left.size(), 1 << 20)), &wrote,
                           nullptr) != 0;
            left.remove_prefix(wrote);
        }
        const std::lock_guard lock(mutex);
        written = ok;
        done = true;
        doneChanged.notify_all();
    });
    std::unique_lock lock(mutex);
    if (!doneChanged.wait_for(lock, bound, [&] { return done; })) {
        // Repeated, since the write may begin only after the first cancel.
        while (!done) {
            if (writerThread != nullptr) CancelSynchronousIo(writerThread);
            doneChanged.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; });
        }
    }
    lock.unlock();
    writer.join();
    if (writerThread != nullptr) CloseHandle(writerThread);
    return written;
}
