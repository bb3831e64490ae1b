// SPDX-License-Identifier: MIT
#pragma once
// The graphics the game needs: the built-in driver and fonts, and the end of
// the program when they cannot be had.

// Registers the driver and the three fonts of the run's assets; the first
// that is refused ends the program by RegistrationFailed.
void RegisterGraphics();
// The end when the graphics cannot be had: a built-in asset is damaged, or
// the mode cannot be entered.
[[noreturn]] void RegistrationFailed();
