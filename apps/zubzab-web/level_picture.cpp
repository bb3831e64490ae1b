// SPDX-License-Identifier: MIT
#include "apps/zubzab-web/level_picture.h"

#include <emscripten/emscripten.h>

#include <memory>
#include <new>

#include "game/play/play.h"
#include "game/run.h"
#include "services/assets/level_pack.h"

namespace {

// A level's start takes no time and reads no keys: the picture is the
// screen as it stands when the drawing is done.
class StillHost final : public Host {
public:
    void Sleep(Machine&, unsigned) override {}
    void Poll(Machine&) override {}
    void WaitForKey(Machine&) override { throw HostStop{}; }
    void ToneChanged(const SpeakerState&) override {}
    void ProgramEnding(Machine&, int) override {}
};

}  // namespace

const std::string& LevelPicture::Draw(std::string_view text, int level) {
    answer_.clear();
    try {
        const ParsedLevelPack parsed = ParseLevelPack(text);
        for (const LevelPackError& error : parsed.Errors) {
            answer_ += (answer_.empty() ? "" : "\n") + LevelPackErrorText(error);
        }
        if (!parsed.Pack) return answer_;
        levels_ = static_cast<int>(parsed.Pack->Levels.size());
        const RunSetAside aside;
        StillHost host;
        // A machine is larger than the stack.
        auto run = std::make_unique<ProgramRun>(host, RunSettings{.Levels = &*parsed.Pack, .FirstLevel = level});
        // Whatever ends the drawing early (a wait for a key, the program's
        // end) leaves the screen as it stands.
        try {
            ShowLevelStart();
        } catch (...) {
        }
        const Machine& machine = run->Hardware();
        if (machine.Mode != VideoMode::Graphics) {
            answer_ = "the level could not be drawn";
            return answer_;
        }
        for (std::size_t i = 0; i < machine.Pixels.size(); ++i) {
            const Rgb colour = machine.Palette[machine.Pixels[i] & 3];
            rgba_[i * 4] = colour.R;
            rgba_[i * 4 + 1] = colour.G;
            rgba_[i * 4 + 2] = colour.B;
            rgba_[i * 4 + 3] = 0xFF;
        }
    } catch (const std::bad_alloc&) {
        answer_ = "it is too large to be drawn here";
    }
    return answer_;
}

namespace {
LevelPicture& ThePicture() {
    static LevelPicture picture;
    return picture;
}
}  // namespace

// The editor's calls, between the game's waits.
extern "C" {

// "" when `pack_text` is a good pack, whose level `level` is then the
// picture; otherwise its errors, one a line. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zubzab_web_level_picture(const char* pack_text, int level) {
    return ThePicture().Draw(pack_text, level).c_str();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* zubzab_web_level_picture_rgba() { return ThePicture().Rgba(); }

EMSCRIPTEN_KEEPALIVE int zubzab_web_level_picture_levels() { return ThePicture().Levels(); }

}  // extern "C"
