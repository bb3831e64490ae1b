// SPDX-License-Identifier: MIT
#include "hosts/headless/level_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include "game/play/play.h"
#include "game/state.h"
#include "hosts/common/key_names.h"
#include "hosts/headless/headless_run.h"
#include "hosts/headless/paddle_plan.h"
#include "services/graphics.h"

namespace {

// The ball is at the paddle from the step that ends with it on this row,
// moving down, to the step that ends with it above the row, moving up:
// before, none of its probes reaches the paddle's rows (175..181).
constexpr int PaddleZoneRow = 170;
// How far back from the ball's coming down the paddle is steered: more
// than the 565 paddle steps of a sweep there and back, so that it can be
// anywhere by then.
constexpr int SteeredSteps = 300;
// The steps that the ball can spend at the paddle's rows: from the zone's
// row down to the last it is played at (181), and one more.
constexpr int StepsAtThePaddle = 13;

struct BallStep {
    std::uint64_t Ms = 0;  // the game's time at the end of the step
    int BallX = 0;
    int BallY = 0;
    bool BallUp = false;
    bool BallLeft = false;
    PaddleState Paddle;
};

enum class FlightEnd { Cleared, Lost, Arrived, PastBound, LevelNotReached };

// The game at the end of a step: its record and its screen, the screen in
// runs of one colour (a level's screen is mostly background), so that the
// ways waiting to be followed keep little.
struct Moment {
    GameState Record;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> Runs;  // length, colour

    static Moment Of(const Machine& machine) {
        Moment moment{Game, {}};
        for (std::size_t i = 0; i < machine.Pixels.size();) {
            std::size_t end = i + 1;
            while (end < machine.Pixels.size() && end - i < 0xFFFF && machine.Pixels[end] == machine.Pixels[i]) ++end;
            moment.Runs.emplace_back(static_cast<std::uint16_t>(end - i), machine.Pixels[i]);
            i = end;
        }
        return moment;
    }
    void RestoreTo(Machine& machine) const {
        std::size_t at = 0;
        for (const auto& [length, colour] : Runs) {
            std::memset(machine.Pixels.data() + at, colour, length);
            at += length;
        }
        Game = Record;
    }
};

// What became of the ball after a try: how it went on from the paddle and
// came down to it again.
struct Flight {
    FlightEnd End = FlightEnd::LevelNotReached;
    std::uint64_t EndMs = 0;
    std::uint64_t LevelStartMs = 0;
    std::uint64_t Way = 0;   // what the ball left the paddle with (see WayOf)
    std::uint64_t Ball = 0;  // the ball alone then: its place and direction
    // From the step at which the ball left the paddle (or the level's
    // first) to the one at which it came down to it again.
    std::vector<BallStep> Steps;
    // The game as it stood when the ball came down (with FlightEnd::Arrived).
    std::shared_ptr<const Moment> Arrival;
};

std::uint64_t Mixed(std::uint64_t hash, std::uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    hash *= 0xff51afd7ed558ccdULL;
    return hash ^ (hash >> 33);
}

// The screen's rows from `first` to before `last`, eight pixels at a time.
std::uint64_t RowsHashed(std::uint64_t hash, const std::uint8_t* rows, int first, int last) {
    for (std::size_t i = static_cast<std::size_t>(first) * ScreenWidth; i < static_cast<std::size_t>(last) * ScreenWidth;
         i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, rows + i, 8);
        hash = (hash ^ word) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    return hash;
}

// All that decides where the ball goes from here on, but for the paddle:
// the ball, the obstacles and the screen, the paddle's image left out.
std::uint64_t WayOf(const Machine& machine) {
    std::uint64_t hash = RowsHashed(0, machine.Pixels.data(), 0, PaddleRow);
    std::array<std::uint8_t, ScreenWidth*(ScreenHeight - PaddleRow)> below{};
    std::memcpy(below.data(), machine.Pixels.data() + PaddleRow * ScreenWidth, below.size());
    for (int y = 0; y < Game.PaddleSprite.Height && PaddleRow + y < ScreenHeight; ++y) {
        const int from = std::clamp<int>(Game.PaddleX, 0, ScreenWidth);
        const int to = std::clamp<int>(Game.PaddleX + Game.PaddleSprite.Width, 0, ScreenWidth);
        std::memset(below.data() + y * ScreenWidth + from, 0, static_cast<std::size_t>(to - from));
    }
    hash = RowsHashed(hash, below.data(), 0, ScreenHeight - PaddleRow);
    hash = Mixed(hash, static_cast<std::uint64_t>(Game.BallX) << 32 | static_cast<std::uint16_t>(Game.BallY));
    hash = Mixed(hash, (Game.BallUp ? 1U : 0U) | (Game.BallLeft ? 2U : 0U));
    for (int i = 0; i < std::clamp<int>(Game.ObstacleCount, 0, 2); ++i) {
        const Obstacle& obstacle = Game.Obstacles[i];
        hash = Mixed(hash, static_cast<std::uint64_t>(static_cast<std::uint16_t>(obstacle.X)) << 1 |
                               (obstacle.MovingLeft ? 1U : 0U));
    }
    return hash;
}

class Search {
public:
    explicit Search(const LevelSearchSettings& settings) : settings_(settings) {}

    // Runs the program with `keys` and follows the ball at the level: from
    // its first step on, or, after `arrivedMs`, from when it leaves the
    // paddle it came down to then.
    Flight Follow(const std::vector<ScheduledKey>& keys, std::optional<std::uint64_t> arrivedMs) {
        ++runs_;
        HeadlessRun run({.Keys = keys, .UntilMs = UntilMs(keys), .Program = settings_.Program});
        Flight flight;
        bool left = !arrivedMs;
        const auto end = [&](FlightEnd how) {
            flight.End = how;
            flight.EndMs = run.Now();
            run.Stop();
        };
        run.OnBallStep([&] {
            if (Game.Level < settings_.Level) return;
            if (Game.Level > settings_.Level) end(FlightEnd::Cleared);
            if (flight.LevelStartMs == 0) {
                // The step that cleared the level before ends its attempt.
                if (Game.AttemptOver) return;
                flight.LevelStartMs = run.Now();
            }
            if (run.Now() > flight.LevelStartMs + settings_.BoundMs) end(FlightEnd::PastBound);
            // No key ends the game here: an attempt over is a ball lost.
            if (Game.AttemptOver) end(FlightEnd::Lost);
            if (arrivedMs && run.Now() <= *arrivedMs) return;
            const BallStep step{run.Now(), Game.BallX, Game.BallY, Game.BallUp, Game.BallLeft,
                                {Game.PaddleX, Game.PaddleRight}};
            if (!left) {
                if (!Game.BallUp || Game.BallY >= PaddleZoneRow) return;
                left = true;
                flight.Way = WayOf(run.Hardware());
                flight.Ball = static_cast<std::uint64_t>(Game.BallX) << 32 | static_cast<std::uint64_t>(Game.BallY) << 2 |
                              (Game.BallUp ? 1U : 0U) | (Game.BallLeft ? 2U : 0U);
            }
            flight.Steps.push_back(step);
            if (Game.BallY == PaddleZoneRow && !Game.BallUp && flight.Steps.size() > 1) {
                flight.Arrival = std::make_shared<const Moment>(Moment::Of(run.Hardware()));
                end(FlightEnd::Arrived);
            }
        });
        run.Run();
        return flight;
    }

    // What the ball does at the paddle from `arrival` on, with the paddle
    // put at `paddle` instead, played by the game's own play loop from that
    // moment: the way it leaves with (see WayOf), or nothing when the ball
    // is lost. Much cheaper than a run from the start, and not the same: the
    // paddle's other way there is not in the screen. So it only tells which
    // tries are worth a run.
    std::optional<std::uint64_t> Rehearse(const Moment& arrival, PaddleState paddle) {
        ++rehearsals_;
        HeadlessRun run({.Program = settings_.Program});
        std::optional<std::uint64_t> way;
        run.OnBallStep([&] {
            if (Game.AttemptOver) run.Stop();
            if (Game.BallUp && Game.BallY < PaddleZoneRow) {
                way = WayOf(run.Hardware());
                run.Stop();
            }
        });
        run.Run([&] {
            Machine& machine = run.Hardware();
            arrival.RestoreTo(machine);
            const Image& sprite = Game.PaddleSprite;
            for (int y = PaddleRow; y < PaddleRow + sprite.Height && y < ScreenHeight; ++y)
                for (int x = std::max<int>(Game.PaddleX, 0); x < std::min(Game.PaddleX + sprite.Width, ScreenWidth); ++x)
                    machine.Pixel(x, y) = 0;
            Game.PaddleX = static_cast<std::int16_t>(paddle.X);
            Game.PaddleRight = paddle.Right;
            PutImage(Game.PaddleX, PaddleRow, sprite, CopyPut);
            PlayAttempt();
        });
        return way;
    }

    int Runs() const { return runs_; }
    int Rehearsals() const { return rehearsals_; }

private:
    // A safety net only: the bound ends every run at the level.
    std::uint64_t UntilMs(const std::vector<ScheduledKey>& keys) const {
        const std::uint64_t last = keys.empty() ? 0 : keys.back().TimeMs;
        return std::min(last + settings_.BoundMs + 60 * 60 * 1000, LatestMs);
    }

    const LevelSearchSettings& settings_;
    int runs_ = 0;
    int rehearsals_ = 0;
};

struct Way {
    std::vector<ScheduledKey> Keys;
    Flight Came;  // how the ball came down to the paddle with these keys
};

struct EarliestFirst {
    bool operator()(const Way& a, const Way& b) const { return a.Came.EndMs > b.Came.EndMs; }
};

// Can the paddle, left to run from `paddle` when the ball arrives at the
// paddle's rows, meet the ball there? A wide test, on the ball's straight
// way (turned back by the side walls): the game says what it does.
bool CanMeet(PaddleState paddle, const BallStep& ball) {
    constexpr int LeftWallX = 7, RightWallX = 310;  // where the side walls turn the ball
    int x = ball.BallX;
    int dx = ball.BallLeft ? -1 : 1;
    for (int k = 0; k < StepsAtThePaddle; ++k) {
        paddle = PaddleStepped(PaddleStepped(paddle, false), false);
        const int y = ball.BallY + k;
        // The probes reach a column to each side of the image and a row
        // above and below it; the paddle's own pixels lie within its margins.
        const bool rows = y + 4 >= PaddleRow && y - 1 <= PaddleRow + 6;
        const bool columns = x + 4 >= paddle.X && x - 1 <= paddle.X + 22;
        if (rows && columns) return true;
        if (x + dx < LeftWallX || x + dx > RightWallX) dx = -dx;
        x += dx;
    }
    return false;
}

std::vector<ScheduledKey> WithTurns(std::vector<ScheduledKey> keys, const std::vector<BallStep>& steps,
                                    std::size_t from, const PaddlePlan& plan) {
    static const KeyStroke turnLeft = *KeyByName("K"), turnRight = *KeyByName("M");
    PaddleState paddle = steps[from].Paddle;
    std::size_t next = 0;
    for (int i = 0; next < plan.Turns.size(); ++i) {
        const bool turn = plan.Turns[next] == i;
        if (turn) {
            // The first paddle step of a step reads what came by the end of
            // the step before, the second what came 5 ms later.
            const BallStep& before = steps[from + static_cast<std::size_t>(i / 2)];
            keys.push_back({before.Ms + (i % 2 == 0 ? 0U : 5U), paddle.Right ? turnLeft : turnRight});
            ++next;
        }
        paddle = PaddleStepped(paddle, turn);
    }
    return keys;
}

}  // namespace

std::vector<ScheduledKey> TitleKeys() { return {{100, *KeyByName("x")}, {1000, *KeyByName("x")}}; }

LevelSearchResult SearchLevel(const LevelSearchSettings& settings,
                              const std::function<void(const LevelSearchProgress&)>& onProgress) {
    Search search(settings);
    LevelSearchResult result;
    LevelSearchProgress& progress = result.Effort;
    const auto finish = [&](LevelSearchEnd end) {
        result.End = end;
        progress.Runs = search.Runs();
        progress.Rehearsals = search.Rehearsals();
        return result;
    };

    Way first{settings.Keys, search.Follow(settings.Keys, std::nullopt)};
    result.LevelStartMs = first.Came.LevelStartMs;
    if (first.Came.End == FlightEnd::LevelNotReached) return finish(LevelSearchEnd::LevelNotReached);
    if (first.Came.End == FlightEnd::Cleared) {
        result.Keys = settings.Keys;
        result.ClearedAtMs = first.Came.EndMs;
        return finish(LevelSearchEnd::Cleared);
    }

    std::priority_queue<Way, std::vector<Way>, EarliestFirst> waiting;
    std::unordered_set<std::uint64_t> seen;
    // How many ways were kept for each place and direction of the ball.
    std::unordered_map<std::uint64_t, int> kept;
    bool pastBound = first.Came.End == FlightEnd::PastBound;
    bool setAside = false;
    if (first.Came.End == FlightEnd::Arrived) waiting.push(std::move(first));
    while (!waiting.empty()) {
        const Way way = waiting.top();
        waiting.pop();
        ++progress.WaysFollowed;
        const std::vector<BallStep>& steps = way.Came.Steps;
        const std::size_t arrival = steps.size() - 1;
        const std::size_t from = arrival > SteeredSteps ? arrival - SteeredSteps : 0;
        std::unordered_set<std::uint64_t> rehearsed;
        const auto meets = [&](PaddleState paddle) { return CanMeet(paddle, steps[arrival]); };
        for (const PaddlePlan& plan : PaddlePlans(steps[from].Paddle, static_cast<int>(2 * (arrival - from)), meets)) {
            const std::optional<std::uint64_t> foreseen = search.Rehearse(*way.Came.Arrival, plan.End);
            if (!foreseen || seen.contains(*foreseen) || !rehearsed.insert(*foreseen).second) continue;
            const std::vector<ScheduledKey> keys = WithTurns(way.Keys, steps, from, plan);
            Flight flight = search.Follow(keys, steps[arrival].Ms);
            if (flight.End == FlightEnd::Cleared) {
                result.Keys = keys;
                result.ClearedAtMs = flight.EndMs;
                return finish(LevelSearchEnd::Cleared);
            }
            if (flight.End == FlightEnd::PastBound) pastBound = true;
            if (flight.End != FlightEnd::Arrived || !seen.insert(flight.Way).second) continue;
            if (++kept[flight.Ball] > settings.WaysPerBall) {
                setAside = true;
                continue;
            }
            waiting.push({keys, std::move(flight)});
        }
        progress.WaysWaiting = static_cast<int>(waiting.size());
        progress.Runs = search.Runs();
        progress.Rehearsals = search.Rehearsals();
        progress.PlayedMs = steps[arrival].Ms - result.LevelStartMs;
        if (onProgress) onProgress(progress);
    }
    return finish(pastBound  ? LevelSearchEnd::BoundReached
                  : setAside ? LevelSearchEnd::WaysSetAside
                             : LevelSearchEnd::NoWayLeft);
}

std::string PlayTimeText(std::uint64_t ms) {
    // Without printf, which the page's build would carry for this alone.
    std::string thousandths = std::to_string(ms % 1000);
    thousandths.insert(0, 3 - thousandths.size(), '0');
    return std::to_string(ms / 1000) + "." + thousandths + " s";
}

std::string LevelSearchVerdict(const LevelSearchResult& found, std::uint64_t boundMs) {
    const std::string ways = std::to_string(found.Effort.WaysFollowed);
    switch (found.End) {
        case LevelSearchEnd::Cleared:
            return "cleared after " + PlayTimeText(found.ClearedAtMs - found.LevelStartMs) + " of play, at " +
                   PlayTimeText(found.ClearedAtMs) + " of the game";
        case LevelSearchEnd::NoWayLeft:
            return "not cleared: the search followed every way the paddle sent the ball (" + ways + "), up to " +
                   PlayTimeText(found.Effort.PlayedMs) + " of play, and none leaves the level";
        case LevelSearchEnd::WaysSetAside:
            return "not cleared: no clear found in the " + ways + " ways of the ball followed, up to " +
                   PlayTimeText(found.Effort.PlayedMs) + " of play; others like them were not followed";
        case LevelSearchEnd::BoundReached:
            return "not cleared: no clear found within " + PlayTimeText(boundMs) + " of play (" + ways +
                   " ways of the ball followed)";
        case LevelSearchEnd::LevelNotReached: break;
    }
    return "not cleared: the game never came to it";
}
