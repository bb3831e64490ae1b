#pragma once
// Every key a script can name, each under one name that survives a round
// trip through a key script (a comma is "comma", a blank "space").

#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

const std::vector<std::string>& ScriptKeyNames();

// The name of `key` in ScriptKeyNames, or nullopt for a key no script names.
std::optional<std::string> ScriptNameOf(KeyStroke key);
