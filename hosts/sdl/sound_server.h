// SPDX-License-Identifier: MIT
#pragma once
// Which of SDL's sound drivers suits the desktop's sound server. SDL tries
// its PulseAudio driver first, and on a PipeWire desktop that goes through
// PipeWire's pulse service: there the game's sound came 50 ms after its
// picture, against about 20 ms through SDL's own PipeWire driver, and with
// every core busy it ran dry far more often. So where PipeWire answers on
// PulseAudio's socket, the game asks SDL for its PipeWire driver first.

#include <functional>
#include <optional>
#include <string>

// The environment as a PulseAudio client reads it.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The socket a PulseAudio client would connect to: PULSE_SERVER where it
// names one local socket, else the one in the runtime folder. Nothing for
// a server elsewhere, a list of servers, or no runtime folder.
std::optional<std::string> PulseSocketPath(const EnvironmentLookup& lookup);

// The name of the program listening at a local socket, as the system
// names its process. Nothing where none listens or it cannot be told; never
// waits for the program.
std::optional<std::string> SocketListener(const std::string& path);

// The driver for SDL to take first, or nullptr for SDL's own order.
const char* PreferredSoundDriver();
