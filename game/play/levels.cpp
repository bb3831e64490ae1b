// SPDX-License-Identifier: MIT
// The levels are drawn from the pack in force: the ten of the game
// (assets/zubzab.pack) or a player's. A level is nothing but drawing: the
// ball bounces off any pixel that is not background, so the order of the
// operations and the colour, thickness and fill each one runs under make
// the level. Every level starts from what SetUpAttempt leaves: colour 1,
// thick solid lines, the small font at size 4, and the fill that the title
// screen or the attempt before left in force.

#include "game/play/levels.h"

#include "game/centre_x.h"
#include "game/play/attempt.h"
#include "game/run.h"
#include "game/state.h"
#include "services/graphics.h"

namespace {

// The pack's named constants are the graphics services' own values.
static_assert(SolidLn == 0 && DottedLn == 1 && CenterLn == 2 && DashedLn == 3 && UserBitLn == 4);
static_assert(NormWidth == 1 && ThickWidth == 3);
static_assert(EmptyFill == 0 && SolidFill == 1 && BkSlashFill == 5 && CloseDotFill == 11);
static_assert(DefaultFont == 0 && SmallFont == 2 && SansSerifFont == 3 && HorizDir == 0);

// Sets up the next moving obstacle; the pack allows at most two a level.
void AddObstacle(const LevelOperation& operation) {
    if (Game.ObstacleCount >= 2) return;
    const auto& n = operation.Numbers;
    Game.Obstacles[Game.ObstacleCount] = {.X = n[3], .Y = n[0], .MinX = n[1], .MaxX = n[2], .MovingLeft = n[4] != 0};
    ++Game.ObstacleCount;
}

void Draw(const LevelOperation& operation) {
    const auto& n = operation.Numbers;
    switch (operation.Word) {
        case LevelWord::SetColor: SetColor(n[0]); break;
        case LevelWord::SetLineStyle: SetLineStyle(n[0], static_cast<unsigned>(n[1]), n[2]); break;
        case LevelWord::SetFillStyle: SetFillStyle(n[0], n[1]); break;
        case LevelWord::SetTextStyle: SetTextStyle(n[0], n[1], n[2]); break;
        case LevelWord::Line: Line(n[0], n[1], n[2], n[3]); break;
        case LevelWord::Rectangle: Rectangle(n[0], n[1], n[2], n[3]); break;
        case LevelWord::Bar: Bar(n[0], n[1], n[2], n[3]); break;
        case LevelWord::Circle: Circle(n[0], n[1], n[2]); break;
        case LevelWord::FloodFill: FloodFill(n[0], n[1], n[2]); break;
        case LevelWord::OutTextXY:
            OutTextXY(operation.Centred ? CentreX(operation.Text) : n[0], n[1], operation.Text);
            break;
        case LevelWord::CutGoalGap: CutGoalGap(n[0]); break;
        case LevelWord::Obstacle: AddObstacle(operation); break;
    }
}

}  // namespace

void DrawPackLevel(const Level& level) {
    for (const LevelOperation& operation : level.Operations) Draw(operation);
}

void DrawLevel() {
    const LevelPack& pack = PackInForce();
    if (Game.Level >= 1 && Game.Level <= LastLevel()) DrawPackLevel(pack.Levels[static_cast<std::size_t>(Game.Level - 1)]);
}
