// SPDX-License-Identifier: MIT
// What the sound servers' client libraries read from the environment for
// the game's stream: ours where the user set nothing, the user's where the
// user set something (a buffer of their own, say). Windows' servers read
// none of them. And when a card that is asked for nothing more has lost its
// server.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/sdl/speaker_output.h"

#ifndef _WIN32
namespace {

struct Setting {
    const char* Name;
    std::string Ours;
};

std::vector<Setting> Settings() {
    return {
        {"PULSE_LATENCY_MSEC", std::to_string(SpeakerStreamEnvironment::PulseBufferMs)},
        {"PULSE_PROP_application.name", "ZubZab"},
        {"PULSE_PROP_media.role", "game"},
        {"PULSE_PROP_application.icon_name", "zubzab"},
        {"PIPEWIRE_PROPS", "{ application.icon-name = zubzab }"},
    };
}

// The test process's environment as it was, put back afterwards.
class SavedEnvironment {
public:
    SavedEnvironment() {
        for (const Setting& s : Settings()) {
            const char* value = std::getenv(s.Name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;
    ~SavedEnvironment() {
        const std::vector<Setting> settings = Settings();
        for (std::size_t i = 0; i < settings.size(); ++i) {
            if (saved_[i]) {
                setenv(settings[i].Name, saved_[i]->c_str(), 1);
            } else {
                unsetenv(settings[i].Name);
            }
        }
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

std::string Value(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

TEST(SpeakerStreamEnvironment, SetsOursWhereTheUserSetNothing) {
    const SavedEnvironment saved;
    for (const Setting& s : Settings()) unsetenv(s.Name);
    const SpeakerStreamEnvironment environment;
    for (const Setting& s : Settings()) EXPECT_EQ(Value(s.Name), s.Ours) << s.Name;
}

TEST(SpeakerStreamEnvironment, KeepsTheUsersOwn) {
    const SavedEnvironment saved;
    for (const Setting& s : Settings()) setenv(s.Name, "7", 1);
    const SpeakerStreamEnvironment environment;
    for (const Setting& s : Settings()) EXPECT_EQ(Value(s.Name), "7") << s.Name;
}

// Each alone: one the user set leaves ours for the others.
TEST(SpeakerStreamEnvironment, KeepsOneTheUserSetAndSetsTheRest) {
    for (const Setting& own : Settings()) {
        const SavedEnvironment saved;
        for (const Setting& s : Settings()) unsetenv(s.Name);
        setenv(own.Name, "250", 1);
        const SpeakerStreamEnvironment environment;
        for (const Setting& s : Settings()) {
            EXPECT_EQ(Value(s.Name), s.Name == own.Name ? std::string("250") : s.Ours) << own.Name << " set, " << s.Name;
        }
    }
}

}  // namespace
#endif

namespace {

using namespace std::chrono_literals;

// Through SDL's PipeWire driver, which goes on as if playing when its
// server went away, a card quiet for longer than a second is gone; a
// shorter stall is ridden out. Elsewhere the driver says so itself, and a
// server that is quiet for long is frozen and may go on.
TEST(SpeakerOutput, TakesOnlyAPipeWireCardQuietForLongAsGone) {
    struct Case {
        std::string_view Driver;
        std::chrono::nanoseconds Quiet;
        bool Gone;
    };
    const Case cases[] = {
        {"pipewire", 20ms, false},  {"pipewire", 300ms, false},  {"pipewire", 1s, false},
        {"pipewire", 1100ms, true}, {"pipewire", 60s, true},     {"pulseaudio", 1100ms, false},
        {"pulseaudio", 60s, false}, {"alsa", 60s, false},        {"", 60s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpeakerOutput::StoppedAsking(c.Driver, c.Quiet), c.Gone)
            << c.Driver << " quiet for " << std::chrono::duration<double>(c.Quiet).count() << " s";
    }
}

}  // namespace
