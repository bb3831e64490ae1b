#pragma once
// What every whole run of the program starts from in the tools and tests
// that run it again and again in one process: the machine as at power-on,
// nothing registered, the game's state as at program start, the assets
// built into the program, and no one listening to the ball's steps.

void StartAfresh();
