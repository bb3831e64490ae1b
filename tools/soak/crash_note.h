// SPDX-License-Identifier: MIT
#pragma once
// What to print when the process dies of a signal in the middle of a run:
// which run it was and how far its clock had got, so that it can be
// replayed. Kept ready beforehand, written with nothing but write(2).

#include <cstdint>
#include <string_view>

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
void InstallCrashNote();
// The run now going on, as one line (cut at 255 characters).
void SetCrashNoteRun(std::string_view run);
// Its virtual time, updated as the run goes on.
void SetCrashNoteTime(std::uint64_t ms);
// Writes "zubzab-soak: WHAT in <run> at virtual time <t> ms" to standard error.
void WriteCrashNote(const char* what);
