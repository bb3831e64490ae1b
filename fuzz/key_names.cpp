// SPDX-License-Identifier: MIT
#include "fuzz/key_names.h"

// Builds the list on the first call and returns that same list afterwards. Its order is part of
// the fuzz input format, since a timeline names a key by its index here: a name inserted early
// shifts later ones.
const std::vector<std::string>& ScriptKeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (int c = 33; c <= 126; ++c) {
            if (c != ',') all.emplace_back(1, static_cast<char>(c));
        }
        for (const char* name : {"space", "comma", "esc", "enter", "tab", "backspace", "left", "right", "up", "down",
                                 "home", "end", "pgup", "pgdn", "ins", "del", "ctrl-break"}) {
            all.emplace_back(name);
        }
        for (int f = 1; f <= 12; ++f) all.push_back("f" + std::to_string(f));
        for (char c = 'a'; c <= 'z'; ++c) all.push_back(std::string("ctrl-") + c);
        return all;
    }();
    return names;
}
