// SPDX-License-Identifier: MIT
#pragma once
// Part files: what an OutputFile writes beside a final name until it is put
// in place (cli/output_file.h). A signal that ends the program would leave
// them behind, so each is noted while it exists, and the signals that end a
// program by default remove the noted ones on the way out. What was in place
// before stays as it was: a signal either comes before the files are put in
// place, or it waits until they all are.

#include <memory>
#include <string>
#include <utility>

// From now on, each signal whose default ends the program (a hang-up, ^C,
// ^\, a termination, a timer, the user signals, a CPU limit, ...) removes
// the noted part files and then ends the program as that signal would. A
// signal ignored or handled already (nohup, a caller's trap) is left so.
// A file-size limit (SIGXFSZ) is ignored instead: the write that meets it
// fails with "File too large" and is reported like a full disk.
void RemovePartFilesOnSignals();

// Keeps one part file noted while it lives, so that a signal removes it.
class NotedPartFile {
public:
    NotedPartFile() = default;
    explicit NotedPartFile(const std::string& path);
    ~NotedPartFile() { Forget(); }
    NotedPartFile(NotedPartFile&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
    NotedPartFile& operator=(NotedPartFile&& other) noexcept {
        if (this != &other) {
            Forget();
            slot_ = std::exchange(other.slot_, nullptr);
        }
        return *this;
    }
    NotedPartFile(const NotedPartFile&) = delete;
    NotedPartFile& operator=(const NotedPartFile&) = delete;
    // The file has been moved into place or removed.
    void Forget();

    struct Slot;

private:
    Slot* slot_ = nullptr;
};

// While it lives, the signals of RemovePartFilesOnSignals wait in the
// calling thread: files put in place together are put in place all or not
// at all.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    struct Previous;  // the system's own form of what was held before
    std::unique_ptr<Previous> previous_;
};
