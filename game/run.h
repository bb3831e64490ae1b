// SPDX-License-Identifier: MIT
#pragma once
// One run of the program, from its entry to its end: the machine, the state
// of the services (the drawing state, the registered driver and fonts), the
// game's record, the assets it registers and the one hook into play. All of
// it is made together and goes together: a fresh run is a fresh ProgramRun,
// and nothing of a run is ever reset by hand. One lives at a time; the host
// that lets its time pass is handed in and outlives it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "machine/host.h"
#include "machine/machine.h"
#include "services/builtin_assets.h"
#include "services/service_scope.h"

// The driver and fonts that RegisterGraphics registers.
struct GraphicsAssets {
    std::span<const std::uint8_t> Driver;
    std::span<const std::uint8_t> Font8x8;
    std::span<const std::uint8_t> Sans;
    std::span<const std::uint8_t> Litt;
};
// The ones built into the program.
GraphicsAssets BuiltInGraphicsAssets();


struct RunSettings {
    // The levels played: the ten built in, or a player's pack, which the
    // run's owner keeps for as long as the run lives (one without levels
    // plays the ten).
    const LevelPack* Levels = &BuiltInLevelPack();
    // Where the first game starts: 1 for the game as it always was; a
    // runner may warp ahead to a later level of the pack.
    int FirstLevel = 1;
    // Whether the program ends when its first game ends, won or lost, as
    // when a level is tried from the page's level editor: the player goes
    // back to the editor, not to the title screen.
    bool OneGame = false;
    // A test puts damaged data here to walk the registration's failure path.
    GraphicsAssets Assets = BuiltInGraphicsAssets();
};

class ProgramRun {
public:
    // Throws std::logic_error when another run is alive.
    explicit ProgramRun(Host& host, RunSettings settings = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The run's machine. Its game record is the global `Game` while it lives.
    Machine& Hardware() { return machine_; }
    const Machine& Hardware() const { return machine_; }
    const RunSettings& Settings() const { return settings_; }

    // `hook` is called at the end of every ball step, so that a tool can
    // follow a game (zubzab-sim's trace, the soak's checks). The game does
    // not know who listens. It may stop the run by throwing HostStop.
    void OnBallStep(std::function<void()> hook) { ballStep_ = std::move(hook); }

    // The run that is alive. Without one, says so on standard error and
    // aborts, in every build.
    static ProgramRun& Current();

private:
    friend void RunBallStepHook();

    // Starts and ends the life of the game's record with the run's.
    struct GameRecordLife {
        GameRecordLife();
        ~GameRecordLife();
    };

    Machine machine_;
    ServiceScope services_;
    GameRecordLife record_;
    RunSettings settings_;
    std::function<void()> ballStep_;
};

struct GameState;

// Sets the run that is alive (if any) aside for as long as it lives: its
// services, its game record and its place as the current run, so that a
// fresh ProgramRun may live meanwhile (and end before this does). The page
// draws a level for its editor so, between two waits of the game. The run
// comes back as it was.
class RunSetAside {
public:
    RunSetAside();
    ~RunSetAside();
    RunSetAside(const RunSetAside&) = delete;
    RunSetAside& operator=(const RunSetAside&) = delete;

private:
    ServiceScopeSetAside services_;
    ProgramRun* run_;
    std::unique_ptr<GameState> game_;  // null when no run was alive
};

// For the game's own code: what the run in progress was set up with, and
// the ball step's hook.
int FirstLevel();
bool OneGameOnly();
// The pack whose levels the run plays, and its number of levels: a game
// is won when the last one is cleared (Level is then one more).
const LevelPack& PackInForce();
int LastLevel();
const GraphicsAssets& ProgramAssets();
void RunBallStepHook();
