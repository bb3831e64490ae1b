// SPDX-License-Identifier: MIT
// The standard streams of standard_streams.h in Windows' terms. A program
// started without a console (the game, a GUI program, from a double-click or
// from a console) has no standard handles: it takes those of the console it
// was started from, if any, so that its closing notice reaches the player's
// console, and NUL for the rest. A write that a full pipe holds is given up
// after the bound.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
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

// Every byte of `bytes` to `handle`; false when the system refuses one.
bool WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD wrote = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!WriteFile(handle, bytes.data(), piece, &wrote, nullptr)) return false;
        bytes.remove_prefix(wrote);
    }
    return true;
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
    // The write runs on a thread of its own, which owns what it writes: a
    // write that the reader holds past the bound is cancelled where the
    // system can, and otherwise left behind, to end with the process.
    struct Write {
        std::mutex Mutex;
        std::condition_variable Changed;
        std::string Bytes;
        bool Done = false;
        bool Written = false;
        HANDLE Thread = nullptr;
        ~Write() {
            if (Thread != nullptr) CloseHandle(Thread);
        }
    };
    auto write = std::make_shared<Write>();
    write->Bytes.assign(bytes);
    std::unique_lock lock(write->Mutex);
    std::thread([write, handle] {
        {
            const std::lock_guard threadLock(write->Mutex);
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &write->Thread, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        }
        const bool ok = WriteAll(handle, write->Bytes);
        const std::lock_guard threadLock(write->Mutex);
        write->Written = ok;
        write->Done = true;
        write->Changed.notify_all();
    }).detach();
    if (write->Changed.wait_for(lock, bound, [&] { return write->Done; })) return write->Written;
    CancelSynchronousIo(write->Thread);
    write->Changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return write->Done; });
    return write->Done && write->Written;
}

bool StreamIsTerminal(int fd) { return _isatty(fd) != 0; }
