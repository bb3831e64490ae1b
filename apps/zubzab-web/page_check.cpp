// SPDX-License-Identifier: MIT
// The level check of the page (check_worker.js): the search that
// zubzab-sim --check-levels runs, for one level of a pack, in a worker's
// own instance of the game's program, which there runs no main. A level
// cleared gives its clear as a key file that the page can watch: a game
// that starts at that level, named by its pack as recordings name it.

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "hosts/common/key_script.h"
#include "hosts/headless/level_search.h"
#include "services/assets/level_pack.h"
#include "services/builtin_assets.h"

extern "C" {
// How far the search has come, from 0 to 1 (check_worker.js).
void zubzab_check_progress(double fraction);
}

namespace page_check {

struct CheckAnswer {
    bool Cleared = false;
    std::string Message;
    std::string Recording;  // "" when not cleared
};

// The search is bound by game time, and follows the earliest ways first:
// the time of the way it follows, against the bound, is how far it is.
class ProgressReport {
public:
    explicit ProgressReport(std::uint64_t boundMs) : boundMs_(static_cast<double>(boundMs)) {}

    void Heard(const LevelSearchProgress& progress) {
        const double fraction = std::min(1.0, static_cast<double>(progress.PlayedMs) / boundMs_);
        // A hundred steps are a smooth bar; more would only be messages.
        if (fraction < told_ + 0.01) return;
        told_ = fraction;
        zubzab_check_progress(fraction);
    }

private:
    double boundMs_;
    double told_ = 0.0;
};

CheckAnswer Check(std::string_view text, int level) {
    ParsedLevelPack parsed = ParseLevelPack(text);
    if (!parsed.Pack) {
        std::string errors;
        for (const LevelPackError& error : parsed.Errors) errors += "\n" + LevelPackErrorText(error);
        return {.Message = "The level pack cannot be played:" + errors};
    }
    // The ten levels' own text is the ten levels: their key files name no pack.
    const bool builtIn = parsed.Pack->Sha256 == BuiltInLevelPack().Sha256;
    const LevelPack& pack = builtIn ? BuiltInLevelPack() : *parsed.Pack;
    const int last = static_cast<int>(pack.Levels.size());
    if (level < 1 || level > last) {
        return {.Message = "The pack has no level " + std::to_string(level) + ": it has levels 1 to " +
                           std::to_string(last) + "."};
    }
    const LevelSearchSettings settings{.Level = level, .Program = {.Levels = &pack, .FirstLevel = level},
                                       .Keys = TitleKeys()};
    ProgressReport report(settings.BoundMs);
    const LevelSearchResult found =
        SearchLevel(settings, [&](const LevelSearchProgress& progress) { report.Heard(progress); });

    const std::string name = "Level " + std::to_string(level) + ": ";
    const std::string verdict = LevelSearchVerdict(found, settings.BoundMs);
    if (!found.Cleared()) return {.Message = name + verdict + "."};
    std::optional<RecordedPack> named;
    if (!builtIn) named = RecordedPack{pack.Name, pack.Sha256};
    const std::string heading = "ZubZab: a clear of level " + std::to_string(level) +
                                " found by the page's level check, each key at the virtual time (ms) at which "
                                "the game could first read it. Replay: zubzab-sim --keys-file, or zubzab --replay.";
    return {.Cleared = true,
            .Message = name + verdict + ".",
            .Recording = StartingAtLevel(KeyFileText(heading, found.Keys, "cleared at " + std::to_string(found.ClearedAtMs) + " ms", named),
                                         level)};
}

// The answer of the last check, which the worker reads after it.
CheckAnswer& LastAnswer() {
    static CheckAnswer answer;
    return answer;
}

// The pack's text, written here by the worker before the check.
std::string& PackText() {
    static std::string text;
    return text;
}

}  // namespace page_check

using namespace page_check;

extern "C" {

// Room for a pack of `bytes` bytes and its NUL, for the worker to write
// the pack's text in; null when there is no memory for it.
EMSCRIPTEN_KEEPALIVE char* zubzab_check_pack_buffer(int bytes) {
    try {
        PackText().assign(static_cast<std::size_t>(std::max(bytes, 0)) + 1, '\0');
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return PackText().data();
}

// Checks `level` (1 first) of the pack written in the buffer: 1 when the
// search cleared it, else 0; then zubzab_check_message() says how, and
// zubzab_check_recording() gives the clear's key file ("" without one).
EMSCRIPTEN_KEEPALIVE int zubzab_check_level(int level) {
    CheckAnswer& answer = LastAnswer();
    try {
        answer = Check(PackText().c_str(), level);
    } catch (const std::bad_alloc&) {
        answer = {.Message = "The check ran out of memory."};
    } catch (const std::exception& failure) {
        answer = {.Message = std::string("The check failed: ") + failure.what()};
    }
    return answer.Cleared ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* zubzab_check_message() { return LastAnswer().Message.c_str(); }

EMSCRIPTEN_KEEPALIVE const char* zubzab_check_recording() { return LastAnswer().Recording.c_str(); }

}  // extern "C"
