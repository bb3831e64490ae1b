// SPDX-License-Identifier: MIT
// The ten levels. A level is nothing but drawing: the ball bounces off any
// pixel that is not background, so the order of the operations and the
// colour, thickness and fill each one runs under make the level. Every list
// starts from what SetUpAttempt leaves: colour 1, thick solid lines, the
// small font at size 4, and the fill that the title screen or the attempt
// before left in force.

#include "game/play/levels.h"

#include "game/centre_x.h"
#include "game/play/attempt.h"
#include "game/state.h"
#include "services/graphics.h"

namespace {

// Three gaps in the bare frame.
void DrawLevel1() {
    CutGoalGap(60);
    CutGoalGap(260);
    CutGoalGap(160);
}

// An upturned T under the one gap, and a ledge from each side wall.
void DrawLevel2() {
    SetColor(2);
    Line(160, 6, 160, 70);
    Line(60, 70, 260, 70);
    Line(3, 160, 60, 160);
    Line(317, 160, 260, 160);
    CutGoalGap(160);
}

// A checkered disc between two gaps; the fill is the title screen's
// checkerboard, still in force.
void DrawLevel3() {
    CutGoalGap(60);
    CutGoalGap(260);
    SetColor(2);
    Circle(160, 60, 40);
    FloodFill(160, 61, 2);
}

// A pocket under the gap with a door in its right arm, a hatched disc on
// its floor, and two framed hatched blocks at the side walls.
void DrawLevel4() {
    CutGoalGap(160);
    SetColor(1);
    SetFillStyle(BkSlashFill, 2);
    Line(130, 6, 130, 50);
    Line(130, 50, 190, 50);
    Line(190, 50, 190, 6);
    SetColor(0);
    Line(190, 15, 190, 35);
    SetColor(1);
    Bar(6, 70, 40, 90);
    Bar(314, 70, 280, 90);
    Rectangle(6, 70, 40, 90);
    Rectangle(314, 70, 280, 90);
    SetColor(2);
    Circle(160, 50, 15);
    // The seed lies on the floor line; the floor inside the disc becomes
    // pattern too.
    FloodFill(160, 50, 2);
}

// A solid band with two openings, two shelves, and a warning written into
// the band in background colour.
void DrawLevel5() {
    CutGoalGap(160);
    SetFillStyle(SolidFill, 2);
    Bar(1, 30, 320, 60);
    Bar(1, 90, 80, 100);
    Bar(320, 90, 240, 100);
    SetFillStyle(SolidFill, 0);
    Bar(20, 25, 45, 65);
    Bar(170, 25, 247, 65);
    SetColor(0);
    OutTextXY(50, 40, "Death awaits! Beware!");
}

// Huge letters under a wide opening and two narrow ones.
void DrawLevel6() {
    SetTextStyle(DefaultFont, HorizDir, 10);
    OutTextXY(CentreX("ZUB"), 30, "ZUB");
    CutGoalGap(160);
    CutGoalGap(150);
    CutGoalGap(170);
    CutGoalGap(140);
    CutGoalGap(180);
    CutGoalGap(100);
    CutGoalGap(220);
    SetTextStyle(SmallFont, HorizDir, 4);
}

// The other word, with the gaps in the top corners.
void DrawLevel7() {
    SetTextStyle(DefaultFont, HorizDir, 10);
    OutTextXY(CentreX("ZAB"), 30, "ZAB");
    CutGoalGap(30);
    CutGoalGap(290);
    SetTextStyle(SmallFont, HorizDir, 4);
}

// A ladder of dotted bars split by a walled channel up to the gap, all in
// thin lines.
void DrawLevel8() {
    SetFillStyle(CloseDotFill, 2);
    SetColor(1);
    SetLineStyle(SolidLn, 0, NormWidth);
    for (int i = 3; i <= 12; ++i) {
        if (i % 2 != 0) continue;
        Bar(60, 10 * i, 260, 10 * i + 4);
        Rectangle(60, 10 * i, 260, 10 * i + 4);
    }
    CutGoalGap(160);
    SetFillStyle(EmptyFill, 0);
    SetColor(1);
    Bar(150, 10, 170, 130);
    Line(150, 40, 150, 124);
    Line(170, 40, 170, 124);
}

// One moving obstacle between two ledges, and a long barrier below it.
void DrawLevel9() {
    Game.ObstacleCount = 1;
    Game.Obstacles[0] = {.X = 62, .Y = 70, .MinX = 61, .MaxX = 237, .MovingLeft = false};
    SetColor(1);
    Line(6, 72, 60, 72);
    Line(260, 72, 314, 72);
    CutGoalGap(160);
    SetColor(1);
    Line(30, 100, 290, 100);
}

// Two moving obstacles around a hatched bar, two hatched blocks under the
// corner gaps.
void DrawLevel10() {
    Game.ObstacleCount = 2;
    Game.Obstacles[0] = {.X = 63, .Y = 70, .MinX = 62, .MaxX = 236, .MovingLeft = false};
    Game.Obstacles[1] = {.X = 235, .Y = 100, .MinX = 62, .MaxX = 236, .MovingLeft = true};
    CutGoalGap(30);
    CutGoalGap(290);
    SetColor(1);
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetFillStyle(BkSlashFill, 2);
    Bar(20, 60, 60, 110);
    Rectangle(20, 60, 60, 110);
    Bar(260, 60, 300, 110);
    Rectangle(260, 60, 300, 110);
    Bar(100, 81, 220, 91);
    Rectangle(100, 81, 220, 91);
}

}  // namespace

void DrawLevel() {
    switch (Game.Level) {
        case 1: DrawLevel1(); break;
        case 2: DrawLevel2(); break;
        case 3: DrawLevel3(); break;
        case 4: DrawLevel4(); break;
        case 5: DrawLevel5(); break;
        case 6: DrawLevel6(); break;
        case 7: DrawLevel7(); break;
        case 8: DrawLevel8(); break;
        case 9: DrawLevel9(); break;
        case 10: DrawLevel10(); break;
        default: break;
    }
}
