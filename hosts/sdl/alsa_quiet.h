// SPDX-License-Identifier: MIT
#pragma once
// The ALSA library reports every failure to open a sound card on standard
// error itself, several lines of it. Without a card the game says once that
// it plays silently, and that is all a player needs to read.

// Turns ALSA's own messages off if SDL has loaded ALSA; otherwise nothing.
void QuietenAlsaMessages();
