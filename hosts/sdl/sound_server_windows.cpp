// SPDX-License-Identifier: MIT
// Windows' sound goes through its own driver: nothing to choose.
#include "hosts/sdl/sound_server.h"

std::optional<std::string> PulseSocketPath(const EnvironmentLookup&) { return std::nullopt; }

std::optional<std::string> SocketListener(const std::string&) { return std::nullopt; }

const char* PreferredSoundDriver() { return nullptr; }
