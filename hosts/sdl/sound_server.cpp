// SPDX-License-Identifier: MIT
#include "hosts/sdl/sound_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace {

// The process that listens at `address`, through a connection on `fd`.
std::optional<pid_t> Listener(int fd, const sockaddr_un& address) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) return std::nullopt;
    return peer.pid;
}

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::optional<std::string> PulseSocketPath(const EnvironmentLookup& lookup) {
    if (const char* server = lookup("PULSE_SERVER"); Set(server)) {
        std::string_view name(server);
        // "{machine}unix:/path" names the machine the socket is on: ours.
        if (name.front() == '{') {
            const auto end = name.find('}');
            if (end == std::string_view::npos) return std::nullopt;
            name.remove_prefix(end + 1);
        }
        if (name.starts_with("unix:")) name.remove_prefix(5);
        if (!name.starts_with('/') || name.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
        return std::string(name);
    }
    if (const char* runtime = lookup("PULSE_RUNTIME_PATH"); Set(runtime)) return std::string(runtime) + "/native";
    if (const char* runtime = lookup("XDG_RUNTIME_DIR"); Set(runtime)) return std::string(runtime) + "/pulse/native";
    return std::nullopt;
}

std::optional<std::string> SocketListener(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Not blocking: a server that does not answer leaves its backlog full,
    // and then the connection is refused at once.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    const std::optional<pid_t> pid = Listener(fd, address);
    close(fd);
    if (!pid) return std::nullopt;
    std::ifstream comm("/proc/" + std::to_string(*pid) + "/comm");
    std::string name;
    if (!std::getline(comm, name) || name.empty()) return std::nullopt;
    return name;
}

const char* PreferredSoundDriver() {
    const auto path = PulseSocketPath([](const char* name) { return std::getenv(name); });
    if (!path) return nullptr;
    // The pulse service runs as a program of its own or inside the daemon.
    const auto listener = SocketListener(*path);
    return listener && listener->starts_with("pipewire") ? "pipewire" : nullptr;
}
