// SPDX-License-Identifier: MIT
#include "tools/soak/soak_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "game/play/play.h"
#include "game/state.h"
#include "hosts/headless/headless_run.h"
#include "hosts/common/key_script.h"
#include "tools/soak/crash_note.h"
#include "tools/soak/invariants.h"
#include "tools/soak/random_keys.h"
#include "tools/soak/resident_memory.h"

namespace {

// Spends a budget of virtual time on runs of the program under random keys and adds up what
// happened in one report. Soak cuts the budget into slots, fills each slot with runs, and for each
// run schedules keys and checks before letting it go. Keys depend only on the options and the
// run's number, so a failing run's script is generated again, not recorded. A second thread
// watches a counter that the checks raise, and ends the process when it stands still.
constexpr int Levels = 10;
// Caps the stored violations and their key files; the count goes on past it.
constexpr std::size_t ViolationsKept = 10;
// Keys are handed to the host a chunk ahead, so that the program always
// has a next key to wait for; a chunk is longer than any gap between keys.
constexpr std::uint64_t KeyChunkMs = 60'000;
// The longest gap is 20,024 ms, so once the random keys have begun, a 60,000 ms chunk holds at
// least one.
static_assert(KeyChunkMs > RandomKeys::LongestGapMs);
constexpr std::uint64_t CheckEveryMs = 1'000;
// Tested inside the timed check, so it must be a multiple of CheckEveryMs; now every sixtieth
// check takes a sample.
constexpr std::uint64_t MemoryEveryMs = 60'000;
// After an opening script's last key: time for its level to be cleared.
constexpr std::uint64_t OpeningRoomMs = 8'000;

// Watches from another thread that the virtual clock keeps moving.
class HangWatch {
public:
    explicit HangWatch(unsigned seconds) : thread_([this, seconds] { Watch(seconds); }) {}
    // done_ is set under the lock so that the wake-up cannot fall between the watcher's test and
    // its sleep. The join is needed before the members go away.
    ~HangWatch() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

    // Relaxed order is enough: the watcher only asks whether the number changed, and reads no
    // other data on the strength of it.
    void Progress() { progress_.fetch_add(1, std::memory_order_relaxed); }

private:
    // Wakes once a second and restarts its clock when the counter has moved. With a limit of 60
    // the note comes about 60 to 62 seconds after the last check.
    void Watch(unsigned seconds) {
        std::unique_lock lock(mutex_);
        std::uint64_t seen = progress_.load();
        auto since = std::chrono::steady_clock::now();
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
            const std::uint64_t now = progress_.load();
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(seconds)) {
                // Ends in a comma because WriteCrashNote goes on with " in <run>".
                const std::string what = "HANG, no progress for " + std::to_string(seconds) + " s of real time,";
                WriteCrashNote(what.c_str());
                // Leaves without running destructors: the thread that would join this one is the
                // one that is stuck.
                std::_Exit(3);
            }
        }
    }

    std::atomic<std::uint64_t> progress_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    // Declared last, so that the mutex, the condition and the counters exist before the thread
    // starts using them.
    std::thread thread_;
};

// Index counts through the whole soak and never restarts with a slot. Slot serves only to describe
// the run.
struct RunId {
    std::uint64_t Index = 0;  // which run of the soak: its keys come from RunSeed(seed, Index)
    int Slot = 0;
    int Warp = 1;
};

class Soak {
public:
    explicit Soak(const SoakOptions& options) : options_(options), watch_(options.HangSeconds) {}

    SoakReport Run() {
        const auto start = std::chrono::steady_clock::now();
        report_.ResidentStart = report_.ResidentPeak = SampleMemory();
        std::uint64_t left = options_.TotalMs;
        for (int slot = 0; left > 0; ++slot) {
            // The last slot may be short: 400,000 ms in slots of 180,000 gives 180,000, 180,000
            // and 40,000. SlotMs has to be above 0 for the budget to shrink.
            const std::uint64_t length = std::min(left, options_.SlotMs);
            RunSlot(slot, slot % Levels + 1, length);
            left -= length;
            if (options_.Progress) {
                std::fprintf(stderr, "slot %d (warp %d) done: %.2f virtual h, %llu steps, %llu runs, RSS %.1f MiB, %llu violations\n",
                             slot, slot % Levels + 1, static_cast<double>(report_.VirtualMs) / 3.6e6,
                             static_cast<unsigned long long>(report_.BallSteps),
                             static_cast<unsigned long long>(report_.Runs),
                             static_cast<double>(SampleMemory()) / (1024.0 * 1024.0),
                             static_cast<unsigned long long>(report_.ViolationCount));
            }
        }
        report_.ResidentEnd = SampleMemory();
        report_.RealSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return report_;
    }

private:
    // Runs the program from level `warp` until the slot's time is used up,
    // starting it again whenever it ends by itself (ESC on the title).
    void RunSlot(int slot, int warp, std::uint64_t lengthMs) {
        std::uint64_t left = lengthMs;
        // A run that ends at once is still charged 1 ms, so the loop comes to an end, and one that
        // overshoots is charged no more than is left, so the unsigned subtraction cannot wrap. If
        // a run ends by itself after 50,000 of 180,000 ms, the next gets 130,000.
        while (left > 0) {
            const RunId id{nextRun_++, slot, warp};
            const RunEnding ending = RunOnce(id, left);
            report_.VirtualMs += ending.UsedMs;
            // After a violation the rest of the slot is given up.
            left = ending.Failed ? 0 : left - std::min(left, std::max<std::uint64_t>(ending.UsedMs, 1));
        }
    }

    struct RunEnding {
        std::uint64_t UsedMs = 0;  // virtual time
        bool Failed = false;
    };

    // One run of the program from a fresh machine.
    RunEnding RunOnce(const RunId& id, std::uint64_t lengthMs) {
        ++report_.Runs;
        // Set before the run is built, so that a crash during setup names this run and not the
        // previous one.
        SetCrashNoteRun(Describe(id));
        SetCrashNoteTime(0);
        HeadlessRun run({.UntilMs = lengthMs, .Program = {.FirstLevel = id.Warp}});

        const Opening opening = OpeningOf(id);
        if (!opening.Keys.empty()) ++report_.RunsOpenedByScript;
        run.ScheduleKeys(opening.Keys);
        // Fail builds its generator from the same two values; they must stay alike or the written
        // script will not match the run.
        RandomKeys keys(RunSeed(options_.Seed, id.Index), opening.RandomFromMs);
        std::vector<ScheduledKey> batch;
        // Two chunks to begin with, then one more at each chunk's end: at 60,000 ms keys up to
        // 120,000 are already scheduled, and those up to 180,000 are added.
        keys.Generate(2 * KeyChunkMs, batch);
        run.ScheduleKeys(batch);
        for (std::uint64_t t = KeyChunkMs; t < lengthMs; t += KeyChunkMs) {
            run.AtTime(t, [&, t](const Frame&) {
                // Generate appends, so without this the earlier keys would be scheduled again.
                batch.clear();
                keys.Generate(t + 2 * KeyChunkMs, batch);
                run.ScheduleKeys(batch);
            });
        }

        // Tells a run stopped by a failed check from one that ended in another way.
        bool stopped = false;
        auto check = [&](const char* where) {
            SetCrashNoteTime(run.Now());
            watch_.Progress();
            if (const auto broken = BrokenInvariant(Game, run.Hardware())) {
                Fail(id, run.Now(), std::string(where) + ": " + *broken);
                stopped = true;
                run.Stop();
            }
        };
        for (std::uint64_t t = CheckEveryMs; t <= lengthMs; t += CheckEveryMs) {
            run.AtTime(t, [&, t](const Frame&) {
                ++report_.TimedChecks;
                check("timed check");
                if (t % MemoryEveryMs == 0) SampleMemory();
            });
        }
        run.OnBallStep([&] {
            ++report_.BallSteps;
            ++report_.StepChecks;
            // Clamped because the counters are indexed before the invariants are checked; a broken
            // level must not reach outside the 12 entries.
            const int level = std::clamp<int>(Game.Level, 0, 11);
            ++report_.StepsOnLevel[static_cast<std::size_t>(level)];
            report_.HighestLevel = std::max(report_.HighestLevel, level);
            check("after a ball step");
            if (!Game.AttemptOver) return;
            // The level cleared is one below the number held now: with Level at 4 the clear counts
            // for level 3, and at 11 for level 10.
            if (Game.BallY < 5) ++report_.ClearsOfLevel[static_cast<std::size_t>(level - 1)];
            // The game's own rule, with the life that the end of this
            // attempt is about to take.
            if (GameGoesOn(Game.Lives - 1, Game.Level)) return;
            // A win is tested first, whatever lives remain. Lives already at 0, before this
            // attempt's life is taken, marks a game given up.
            if (Game.Level > 10) {
                ++report_.GamesWon;
            } else if (Game.Lives == 0) {
                ++report_.GamesAbandoned;
            } else {
                ++report_.GamesLost;
            }
        });

        // The callbacks set up above fire during this call, so the locals they refer to are still
        // alive.
        const RunOutcome outcome = run.Run();
        if (outcome.End == RunEnd::Failed) {
            Fail(id, outcome.TimeMs, "the program threw: " + outcome.Failure);
            return RunEnding{outcome.TimeMs, true};
        }
        // The check has already recorded the violation; only the failure is passed on to RunSlot.
        if (stopped) return RunEnding{outcome.TimeMs, true};
        if (outcome.End == RunEnd::ProgramEnded) {
            ++report_.RunsEndedByProgram;
            if (outcome.Status != 0) {
                Fail(id, outcome.TimeMs, "the program ended with status " + std::to_string(outcome.Status));
                return RunEnding{outcome.TimeMs, true};
            }
        } else if (outcome.End == RunEnd::OutOfKeys) {
            Fail(id, outcome.TimeMs, "the program waited for a key and the soak had none scheduled");
            return RunEnding{outcome.TimeMs, true};
        }
        return RunEnding{outcome.TimeMs, false};
    }

    struct Opening {
        std::vector<ScheduledKey> Keys;
        std::string Script;
        std::uint64_t RandomFromMs = 0;
    };

    // The opening script of a run, if it has one.
    Opening OpeningOf(const RunId& id) const {
        Opening opening;
        const std::string& script = options_.Openings[static_cast<std::size_t>(id.Warp)];
        // Even run numbers get the script. The parity is that of the number across the whole soak,
        // not counted per level.
        if (script.empty() || id.Index % 2 != 0) return opening;
        // The scripts were checked when they were read.
        (void)ParseKeyFile(script, opening.Keys);
        // The final newline lets Fail append the random keys' lines directly.
        opening.Script = script.ends_with('\n') ? script : script + '\n';
        // A last script key at 42,000 ms puts the start of the random keys at 50,000.
        if (!opening.Keys.empty()) opening.RandomFromMs = opening.Keys.back().TimeMs + OpeningRoomMs;
        return opening;
    }

    std::string Describe(const RunId& id) const {
        return "seed " + std::to_string(options_.Seed) + " run " + std::to_string(id.Index) + " (slot " +
               std::to_string(id.Slot) + ", warp " + std::to_string(id.Warp) + ")";
    }

    // Records a violation and writes the run's keys up to it as a script.
    void Fail(const RunId& id, std::uint64_t atMs, const std::string& what) {
        ++report_.ViolationCount;
        if (report_.Violations.size() >= ViolationsKept) return;
        const std::string file = (std::filesystem::path(options_.KeysDir) /
                                  ("soak-seed" + std::to_string(options_.Seed) + "-run" + std::to_string(id.Index) + ".keys"))
                                     .string();
        std::string script = "# zubzab-soak " + Describe(id) + ": " + what + " at " + std::to_string(atMs) + " ms\n";
        const Opening opening = OpeningOf(id);
        script += opening.Script;
        RandomKeys keys(RunSeed(options_.Seed, id.Index), opening.RandomFromMs);
        std::vector<ScheduledKey> unused;
        // Generate stops short of its bound, so the 1 is added to include a key at atMs itself.
        keys.Generate(atMs + 1, unused, &script);
        std::ofstream out(file, std::ios::trunc);
        out << script;
        Violation violation;
        violation.What = Describe(id) + " at virtual time " + std::to_string(atMs) + " ms: " + what;
        // Flushing here brings out a failed open or write, so a replay command is given only when
        // the file was written.
        violation.Replay = out.flush() ? "zubzab-sim --warp " + std::to_string(id.Warp) + " --keys-file " + file +
                                             " --until " + std::to_string(atMs + 1) + " --trace trace.txt"
                                       : "(could not write " + file + ")";
        report_.Violations.push_back(std::move(violation));
    }

    // Also raises the peak, so samples taken just for a progress line count towards it.
    std::uint64_t SampleMemory() {
        const std::uint64_t bytes = ResidentBytes();
        report_.ResidentPeak = std::max(report_.ResidentPeak, bytes);
        return bytes;
    }

    // A reference, so the caller's options must outlive this object.
    const SoakOptions& options_;
    SoakReport report_;
    HangWatch watch_;
    std::uint64_t nextRun_ = 0;
};

}  // namespace

// The handlers go in before the first run starts. The temporary Soak joins its watcher thread
// before this returns.
SoakReport RunSoak(const SoakOptions& options) {
    InstallCrashNote();
    return Soak(options).Run();
}
