// SPDX-License-Identifier: MIT
#pragma once
// What the console services need from the outside world. The game runs as
// blocking code on one thread; every wait ends up here, so a host decides
// what time is (real or virtual) and where keys come from. The services hand
// the host the machine at every wait: it puts the keys that came in into the
// machine's buffer and takes frames of its screen. Neither points at the other.

#include <string_view>

#include "machine/machine.h"

class Host {
public:
    virtual ~Host() = default;

    // Delay: let `ms` milliseconds pass, taking keys into the machine's
    // buffer meanwhile. Hosts sleep to absolute deadlines so that lateness
    // does not add up over many short delays.
    virtual void Sleep(Machine& machine, unsigned ms) = 0;

    // KeyPressed found nothing waiting: take in input without waiting. A
    // program that polls in a tight loop calls this very often; a host may
    // take a long run of empty polls for a wait for a key.
    virtual void Poll(Machine& machine) = 0;

    // ReadKey found the buffer empty: wait until a key arrives.
    virtual void WaitForKey(Machine& machine) = 0;

    // The speaker changed; called at the moment it happens.
    virtual void ToneChanged(const SpeakerState& tone) = 0;

    // Text went to the text screen, as written (line ends as '\n').
    virtual void TextWritten(std::string_view text) { (void)text; }

    // The program is ending with `status`. The host silences the speaker and
    // does what belongs to its end (the headless host's last timed actions).
    // Halt unwinds to the runner afterwards.
    virtual void ProgramEnding(Machine& machine, int status) = 0;
};

// Thrown by Halt once the host has been told; the runner that started the
// program catches it. Not an error: it is how every run of the program ends.
struct ProgramHalt {
    int Status = 0;
};

// Thrown by a host that stops a run from outside (the window closed, a
// signal, a simulation's time limit). The runner catches it.
struct HostStop {
    int Status = 0;
};
