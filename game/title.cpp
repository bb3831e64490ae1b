// SPDX-License-Identifier: MIT
#include "game/title.h"

#include "game/centre_x.h"
#include "game/registration.h"
#include "game/state.h"
#include "services/console.h"

void DrawTitleScreen() {
    InitGraph(CGA, CGAC1, "");
    if (GraphResult() != grOk) RegistrationFailed();

    // The double frame, with the band between the two filled in the fill
    // colour that InitGraph set (white), not the drawing colour.
    SetColor(2);
    Rectangle(1, 1, 319, 199);
    Rectangle(5, 5, 315, 195);
    SetColor(1);
    FloodFill(3, 3, 2);

    // The title twice, the second one pixel right and down.
    SetTextStyle(SansSerifFont, HorizDir, 4);
    OutTextXY(CentreX("Zub-Zab"), 20, "Zub-Zab");
    SetColor(2);
    OutTextXY(CentreX("Zub-Zab") + 1, 21, "Zub-Zab");

    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(1);
    const char* prompt = "Press any key to begin, Master Zub-Zabber!";
    OutTextXY(CentreX(prompt), 180, prompt);

    // The paddle: a checkered block, outlined, cut down to a triangle by
    // black lines fanning out from above its apex.
    SetColor(2);
    SetFillPattern(Checkerboard, 3);
    Bar(150, 130, 170, 136);
    Rectangle(150, 130, 170, 136);

    // The ball: four pixels.
    SetColor(1);
    Rectangle(125, 100, 126, 101);

    SetColor(2);
    Line(160, 130, 170, 136);
    Line(160, 130, 150, 136);
    SetColor(0);
    for (int i = 1; i <= 10; ++i) {
        Line(160, 130 - i, 170 + i, 136);
        Line(160, 130 - i, 150 - i, 136);
    }

    // Both images keep a background margin towards every side they move to,
    // so redrawing them one pixel on erases their own trail.
    GetImage(124, 99, 127, 102, Game.BallSprite);
    GetImage(149, 130, 171, 136, Game.PaddleSprite);

    // The ball's way down to the paddle and back up, drawn after the
    // captures so that no dash ends up in an image.
    SetColor(3);
    SetLineStyle(DashedLn, 0, NormWidth);
    Line(130, 104, 158, 128);
    Line(162, 128, 240, 70);
    SetLineStyle(SolidLn, 0, ThickWidth);

    NoSound();
}
