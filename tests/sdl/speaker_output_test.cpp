// SPDX-License-Identifier: MIT
// What the sound servers' client libraries read from the environment for
// the game's stream: ours where the user set nothing, the user's where the
// user set something (a buffer of their own, say). Windows' servers read
// none of them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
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
