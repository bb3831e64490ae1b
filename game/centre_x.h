// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// The column at which `text` shows centred in the text style in force: 160
// minus half its width, the half truncated.
int CentreX(std::string_view text);
