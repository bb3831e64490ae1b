// STUB: placeholder until the program sequence lands.
#include "game/program.h"

#include "platform/console.h"

void RunProgram(int) {
    CheckBreak(false);
    TextColor(15);
    WriteLn();
    WriteLn("ZubZab version 1.0");
    TextColor(11);
    Write("Press a key to begin the game! . . . ");
    while (ReadKey() != 27) {
    }
    TextMode(C80);
    WriteLn("ZubZab version 1.0");
    Halt(0);
}
