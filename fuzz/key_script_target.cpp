// SPDX-License-Identifier: MIT
// The key-script parser and writer under text from the fuzzer.

#include <algorithm>
#include <span>

#include "fuzz/fuzz_targets.h"
#include "hosts/common/key_script.h"

namespace {

using Parser = std::optional<std::string> (*)(std::string_view, std::vector<ScheduledKey>&);

// Longer than any message about one item can be: a line number, a quoted
// item, time and key (each at most 60 characters, escapes included).
constexpr std::size_t MessageLimit = 1200;

// Something already in the list, which a parse must keep in front.
constexpr ScheduledKey Earlier{7, KeyStroke{'z', 44}};

std::optional<std::string> Check(const char* parserName, Parser parser, std::string_view text) {
    const std::string name(parserName);
    std::vector<ScheduledKey> keys{Earlier};
    if (const auto error = parser(text, keys)) {
        if (error->empty()) return name + " refused the script without a message";
        // The message quotes a short piece of the item, escaped: whatever
        // the script holds, no control character reaches the terminal.
        if (error->size() > MessageLimit) return name + "'s message is " + std::to_string(error->size()) + " bytes long";
        for (const char c : *error) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) return name + "'s message holds the control character " + std::to_string(byte);
        }
        if (keys != std::vector<ScheduledKey>{Earlier}) return name + " refused the script but changed the keys";
        return std::nullopt;
    }
    if (keys.empty() || keys[0] != Earlier) return name + " lost the keys that were there";
    // What was read, written out again as an item each and as a key file,
    // reads back the same.
    const std::span<const ScheduledKey> read(keys.begin() + 1, keys.end());
    std::string again;
    for (const ScheduledKey& key : read) {
        const auto item = KeyItemText(key);
        if (!item) return name + " read a key that no script can name";
        again += *item + ",";
    }
    std::vector<ScheduledKey> reread;
    if (const auto error = ParseKeyItems(again, reread)) return name + "'s keys written out do not read back: " + *error;
    if (!std::equal(reread.begin(), reread.end(), read.begin(), read.end())) {
        return name + "'s keys written out read back differently";
    }
    reread.clear();
    if (const auto error = ParseKeyFile(KeyFileText("keys", read, "end"), reread)) {
        return name + "'s keys as a key file do not read back: " + *error;
    }
    if (!std::equal(reread.begin(), reread.end(), read.begin(), read.end())) {
        return name + "'s keys as a key file read back differently";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FuzzKeyScript(std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (auto problem = Check("ParseKeyItems", ParseKeyItems, text)) return problem;
    const auto keyFile = [](std::string_view contents, std::vector<ScheduledKey>& keys) { return ParseKeyFile(contents, keys); };
    return Check("ParseKeyFile", keyFile, text);
}
