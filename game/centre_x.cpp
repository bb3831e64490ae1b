// SPDX-License-Identifier: MIT
#include "game/centre_x.h"

#include "services/graphics.h"

// Text 101 wide starts at 110; from 322 the column is negative.
int CentreX(std::string_view text) { return 160 - TextWidth(text) / 2; }
