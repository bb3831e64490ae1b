// SPDX-License-Identifier: MIT
#pragma once
// Every key a script can name, each under the name KeyName gives it, which
// survives a round trip through a key script (a comma is "comma", a blank
// "space"). The Pause key is not among them: the fuzzed timelines stay the
// ones their inputs always meant.

#include <string>
#include <vector>

const std::vector<std::string>& ScriptKeyNames();
