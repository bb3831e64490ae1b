// SPDX-License-Identifier: MIT
#pragma once
// The standard streams of a program that may be started with some of them
// closed, or with a reader on the other end that stops reading or goes.

#include <chrono>
#include <string_view>

// Which of descriptors 0, 1 and 2 were closed when the program started.
struct ClosedStreams {
    bool Input = false;
    bool Output = false;
    bool Error = false;
};

// Opens descriptors 0, 1 and 2 on /dev/null where they are closed, so that
// no file or connection the program opens later takes their place and gets
// what was meant for the terminal. The first thing a main does.
ClosedStreams OpenStandardStreams();

// Writes all of `bytes` to `fd`, waiting no longer than `bound` for it to
// take them: a full pipe or a stopped terminal cannot hold the program
// longer. False when not all of it was written (the time ran out, the
// reader has gone, the disk is full). A reader that has gone raises
// SIGPIPE, so the program ignores that signal.
bool WriteWithin(int fd, std::string_view bytes, std::chrono::milliseconds bound);

// Whether `fd` (0, 1 or 2) is a terminal: a line may then be rewritten in
// place to show how a long task stands.
bool StreamIsTerminal(int fd);
