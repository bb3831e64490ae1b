// The key-script parser of zubzab-sim under text from the fuzzer.

#include "fuzz/fuzz_targets.h"
#include "fuzz/key_names.h"
#include "hosts/headless/key_script.h"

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
        if (keys.size() != 1 || keys[0].TimeMs != Earlier.TimeMs || keys[0].Key != Earlier.Key) {
            return name + " refused the script but changed the keys";
        }
        return std::nullopt;
    }
    if (keys.empty() || keys[0].TimeMs != Earlier.TimeMs || keys[0].Key != Earlier.Key) {
        return name + " lost the keys that were there";
    }
    // What was read, written out again, reads back the same.
    std::string again;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto keyName = ScriptNameOf(keys[i].Key);
        if (!keyName) return name + " read a key that no script can name";
        again += std::to_string(keys[i].TimeMs) + ":" + *keyName + ",";
    }
    std::vector<ScheduledKey> reread;
    if (const auto error = ParseKeyItems(again, reread)) return name + "'s keys written out do not read back: " + *error;
    if (reread.size() != keys.size() - 1) return name + "'s keys written out read back as another number of keys";
    for (std::size_t i = 0; i < reread.size(); ++i) {
        if (reread[i].TimeMs != keys[i + 1].TimeMs || reread[i].Key != keys[i + 1].Key) {
            return name + "'s key " + std::to_string(i) + " reads back differently";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FuzzKeyScript(std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (auto problem = Check("ParseKeyItems", ParseKeyItems, text)) return problem;
    return Check("ParseKeyFile", ParseKeyFile, text);
}
