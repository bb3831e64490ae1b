// SPDX-License-Identifier: MIT
// zubzab for the web page: the program from the introduction to the closing
// notice, and again whenever the player asks for it. Each run is a fresh
// ProgramRun, whose screen the page's screen readers can read, playing the
// levels the page chose last (the ten, or a player's pack) from the level
// it chose (one game only, when the level editor tries a level).

#include "apps/zubzab-web/readable_screen.h"
#include "game/program.h"
#include "game/run.h"
#include "hosts/web/web_host.h"

int main() {
    WebHost host;
    for (;;) {
        {
            const WebHost::NextRun next = host.TakeNextRun();
            ProgramRun run(host, {.Levels = next.Levels, .FirstLevel = next.FirstLevel, .OneGame = next.OneGame});
            ReadableScreen readable(run.Hardware());
            host.Run([] { RunProgram(); });
        }
        host.WaitForRestart();
    }
}
