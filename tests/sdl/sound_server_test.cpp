// SPDX-License-Identifier: MIT
// Which sound server answers on PulseAudio's socket: the game takes SDL's
// PipeWire driver where PipeWire does, and SDL's own order elsewhere.
// Windows has nothing to choose.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "hosts/sdl/sound_server.h"

namespace {

// Checks how the socket's path is worked out from environment variables, and how the name of the
// process listening there decides the SDL driver. The path test hands in its own lookup, so the
// real environment plays no part. The fixture points the real PULSE_SERVER into a fresh temporary
// folder, where FakeServer forks a child that listens under a chosen process name. The child must
// be listening before the lookups run, so the tests assert that first.
struct SocketCase {
    std::map<std::string, std::string> Environment;
    std::optional<std::string> Socket;
};

TEST(PulseSocketPath, FindsTheSocketAsAPulseAudioClientWould) {
    // A PULSE_SERVER that names no single local socket gives no path, even with XDG_RUNTIME_DIR
    // set, as the tcp row shows. PULSE_RUNTIME_PATH goes before XDG_RUNTIME_DIR and gets "/native"
    // added, not "/pulse/native".
    const SocketCase cases[] = {
        {{{"PULSE_SERVER", "unix:/run/sound/native"}, {"XDG_RUNTIME_DIR", "/run/user/1"}}, "/run/sound/native"},
        {{{"PULSE_SERVER", "/run/sound/native"}}, "/run/sound/native"},
        {{{"PULSE_SERVER", "{4b1d}unix:/run/sound/native"}}, "/run/sound/native"},
        {{{"PULSE_SERVER", "tcp:sound.local:4713"}, {"XDG_RUNTIME_DIR", "/run/user/1"}}, std::nullopt},
        {{{"PULSE_SERVER", "unix:/run/a/native tcp:sound.local"}}, std::nullopt},
        {{{"PULSE_SERVER", "{4b1d unix:/run/sound/native"}}, std::nullopt},
        {{{"PULSE_SERVER", ""}, {"XDG_RUNTIME_DIR", "/run/user/1"}}, "/run/user/1/pulse/native"},
        {{{"PULSE_RUNTIME_PATH", "/run/mine"}, {"XDG_RUNTIME_DIR", "/run/user/1"}}, "/run/mine/native"},
        {{}, std::nullopt},
    };
    for (const SocketCase& c : cases) {
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.Environment.find(name);
            // Null for a missing name, as getenv gives; the pointers stay valid because the map
            // outlives the call.
            return found == c.Environment.end() ? nullptr : found->second.c_str();
        };
        // The map is sorted by name, so PULSE_SERVER's value labels a row that has it. An empty
        // map has no first entry to read.
        const std::string described = c.Environment.empty() ? "(nothing set)" : c.Environment.begin()->second;
        EXPECT_EQ(PulseSocketPath(lookup), c.Socket) << described;
    }
}

// A server of the given name listening at a socket, in a process of its own.
class FakeServer {
public:
    // Returns only once the child has reported over the pipe, so no test races against its start.
    FakeServer(const std::string& name, const std::string& path) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // Linux keeps 15 characters of a process name; "pipewire-pulse" has 14 and fits whole.
            prctl(PR_SET_NAME, name.c_str());
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            const bool listening = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                                   listen(fd, 4) == 0;
            const char said = listening ? 'y' : 'n';
            if (write(ready[1], &said, 1) != 1) _exit(1);
            // Keeps the process and its listening socket alive until the destructor kills it.
            pause();
            _exit(0);
        }
        // With the parent's write end closed, a child that dies unheard ends the read below
        // instead of blocking it for ever.
        close(ready[1]);
        char said = 'n';
        listening_ = pid_ > 0 && read(ready[0], &said, 1) == 1 && said == 'y';
        close(ready[0]);
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;
    ~FakeServer() {
        // After a failed fork pid_ is -1, and kill with -1 would signal every process the user may
        // signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        // Reaps the child, so it is gone before the next server starts.
        waitpid(pid_, nullptr, 0);
    }
    bool Listening() const { return listening_; }

private:
    pid_t pid_ = -1;
    bool listening_ = false;
};

class SoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp puts the chosen name in place of the X's.
        char folder[] = "/tmp/zubzab-sound-server-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        socket_ = folder_ + "/native";
        // Copied before setenv replaces the value; saved_ stays empty if the variable was not set,
        // and TearDown then removes it.
        if (const char* server = std::getenv("PULSE_SERVER")) saved_ = server;
        setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            setenv("PULSE_SERVER", saved_->c_str(), 1);
        } else {
            unsetenv("PULSE_SERVER");
        }
        std::filesystem::remove_all(folder_);
    }

    std::string folder_;
    std::string socket_;
    std::optional<std::string> saved_;
};

TEST_F(SoundServer, PipeWiresPulseServiceGetsSdlsPipeWireDriver) {
    for (const char* name : {"pipewire-pulse", "pipewire"}) {
        // A killed server leaves its socket file behind, and bind fails on a path that exists.
        std::filesystem::remove(socket_);
        const FakeServer server(name, socket_);
        ASSERT_TRUE(server.Listening());
        EXPECT_EQ(SocketListener(socket_), name);
        ASSERT_NE(PreferredSoundDriver(), nullptr) << name;
        EXPECT_STREQ(PreferredSoundDriver(), "pipewire");
    }
}

TEST_F(SoundServer, PulseAudioOrNoServerLeavesSdlsOrder) {
    // The folder is still empty here. No listener and a listener named "pulseaudio" differ in
    // SocketListener but both give a null driver, which leaves the choice to SDL.
    EXPECT_EQ(SocketListener(socket_), std::nullopt) << "nothing listens yet";
    EXPECT_EQ(PreferredSoundDriver(), nullptr);
    const FakeServer server("pulseaudio", socket_);
    ASSERT_TRUE(server.Listening());
    EXPECT_EQ(SocketListener(socket_), "pulseaudio");
    EXPECT_EQ(PreferredSoundDriver(), nullptr);
}

}  // namespace
#endif
