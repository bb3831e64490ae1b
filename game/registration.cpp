// SPDX-License-Identifier: MIT
#include "game/registration.h"

#include "game/run.h"
#include "services/console.h"
#include "services/graphics.h"

void RegisterGraphics() {
    const GraphicsAssets& assets = ProgramAssets();
    // A negative result means the data was refused. RegistrationFailed does not return, so nothing
    // after the first refusal is registered.
    if (RegisterGraphDriver(assets.Driver) < 0) RegistrationFailed();
    if (RegisterGraphFont(assets.Font8x8) < 0) RegistrationFailed();
    if (RegisterGraphFont(assets.Sans) < 0) RegistrationFailed();
    if (RegisterGraphFont(assets.Litt) < 0) RegistrationFailed();
}

void RegistrationFailed() {
    WriteLn();
    WriteLn("Error with .EXE file!");
    Halt(0);
}
