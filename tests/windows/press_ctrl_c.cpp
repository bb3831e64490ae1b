// SPDX-License-Identifier: MIT
// press-ctrl-c: runs a program in a console of its own and presses Ctrl+C
// in that console once a file the program makes is there, as a player at
// the console would; ends with the program's exit status. `{pid}` in the
// file's name stands for the program's process id, and the name may hold
// wildcards (* and ?).
//
//   press-ctrl-c FILE COMMAND-LINE
//
// Exit status 125 when the program could not be started, 124 when the file
// did not appear, or the program did not end after the key, in time.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD FileWaitMs = 60'000;
constexpr DWORD EndWaitMs = 30'000;

bool Exists(const std::wstring& pattern) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

int GiveUp(const PROCESS_INFORMATION& child, const char* what) {
    std::fprintf(stderr, "press-ctrl-c: %s\n", what);
    TerminateProcess(child.hProcess, 124);
    WaitForSingleObject(child.hProcess, INFINITE);
    return 124;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: press-ctrl-c FILE COMMAND-LINE\n", stderr);
        return 125;
    }
    // A console of our own, shared with the program only: the key reaches
    // nobody else.
    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "press-ctrl-c: no console: error %lu\n", GetLastError());
        return 125;
    }
    std::wstring command = argv[2];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
        std::fprintf(stderr, "press-ctrl-c: cannot start the program: error %lu\n", GetLastError());
        return 125;
    }
    // Ignored here only after the start: the program would inherit it.
    SetConsoleCtrlHandler(nullptr, TRUE);

    std::wstring file = argv[1];
    if (const auto at = file.find(L"{pid}"); at != std::wstring::npos) {
        file.replace(at, 5, std::to_wstring(child.dwProcessId));
    }
    const ULONGLONG until = GetTickCount64() + FileWaitMs;
    while (!Exists(file)) {
        if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) {
            std::fputs("press-ctrl-c: the program ended before the file appeared\n", stderr);
            return 124;
        }
        if (GetTickCount64() >= until) return GiveUp(child, "the file did not appear");
        Sleep(10);
    }
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "press-ctrl-c: cannot press Ctrl+C: error %lu\n", GetLastError());
        return GiveUp(child, "no Ctrl+C");
    }
    if (WaitForSingleObject(child.hProcess, EndWaitMs) != WAIT_OBJECT_0) return GiveUp(child, "Ctrl+C did not end it");
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
