#pragma once
// The two small helpers that every screen of the game shares.

#include <string_view>

// The column at which `text` shows centred in the text style in force.
int CentreX(std::string_view text);

// Drops waiting key codes: twenty tries, never waiting.
void FlushKeys();
