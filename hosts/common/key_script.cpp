// SPDX-License-Identifier: MIT
#include "hosts/common/key_script.h"

#include <algorithm>
#include <cctype>

#include "cli/quoted.h"
#include "hosts/common/key_names.h"

namespace {

// Reads and writes key scripts, whose items are a time in milliseconds, a colon and a key name.
// Option text and file lines go through the same item parser, which collects into a temporary
// vector, so the caller's keys change only once the whole text has parsed. Files can also carry
// two special comment lines, for the level pack and for the first level, each with a writer and a
// reader here that share its opening words. Functions that return an optional error text give
// nullopt for success.
bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r'; }

bool AllDigits(std::string_view text) {
    // Without this an empty text would pass the loop, and ParseMs would read the item ":y" as time
    // 0.
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

constexpr std::string_view PauseName = "pause";

bool IsPauseName(std::string_view name) {
    // Only the script's side is lowered, so PauseName itself must stay in lower case. Equal sizes
    // keep std::equal within PauseName.
    return name.size() == PauseName.size() &&
           std::equal(name.begin(), name.end(), PauseName.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// `held` keys are already taken, besides those in `keys`.
std::optional<std::string> ParseItem(std::string_view item, std::size_t held, std::vector<ScheduledKey>& keys) {
    // Tested before the item is looked at, so once the limit is reached even a malformed item is
    // reported as one too many.
    if (held + keys.size() >= MaxScriptKeys) {
        return "item " + Quoted(item) + " is one too many: at most " + std::to_string(MaxScriptKeys) + " keys in all";
    }
    // The first colon splits, which leaves the colon key itself writable: "500::" gives the time
    // "500" and the name ":".
    const auto colon = item.find(':');
    if (colon == std::string_view::npos) return "item " + Quoted(item) + " is not T:KEY";
    const std::string_view time = item.substr(0, colon);
    const std::string_view name = item.substr(colon + 1);
    const auto ms = ParseMs(time);
    if (!ms) return "item " + Quoted(item) + ": the time " + Quoted(time) + " " + WhyNotMs(time);
    if (name.empty()) return "item " + Quoted(item) + " has no key";
    // A pause is no keystroke, so it is caught before KeyByName and leaves the entry's Key at its
    // default.
    if (IsPauseName(name)) {
        keys.push_back(ScheduledKey{.TimeMs = *ms, .Pause = true});
        return std::nullopt;
    }
    const auto key = KeyByName(name);
    if (!key) return "item " + Quoted(item) + ": unknown key name " + Quoted(name);
    keys.push_back(ScheduledKey{*ms, *key});
    return std::nullopt;
}

// The items of `text` appended to `parsed`, with `held` keys taken before.
std::optional<std::string> ParseItems(std::string_view text, std::size_t held, std::vector<ScheduledKey>& parsed) {
    std::size_t at = 0;
    while (at < text.size()) {
        // Runs of separators are skipped one by one, so "10:y,, 20:n," holds two items and no
        // empty one.
        if (IsSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        // Items before the bad one stay in `parsed`; callers must drop it on an error.
        if (auto error = ParseItem(text.substr(at, end - at), held, parsed)) return error;
        at = end;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ParseMs(std::string_view text) {
    if (!AllDigits(text)) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit stops a long number early: the value multiplied next is at
        // most LatestMs, so the sum cannot wrap while LatestMs * 10 + 9 fits in 64 bits.
        if (value > LatestMs) return std::nullopt;
    }
    return value;
}

std::string WhyNotMs(std::string_view text) {
    // Meant for text that ParseMs refused: anything made of digits is called too large here
    // without being measured.
    if (!AllDigits(text)) return "is not a number";
    return "is too large (at most " + std::to_string(LatestMs) + " ms)";
}

std::optional<std::string> ParseKeyItems(std::string_view text, std::vector<ScheduledKey>& keys) {
    std::vector<ScheduledKey> parsed;
    // The count of keys already held goes in, so the limit covers earlier options and files
    // together with this text.
    if (auto error = ParseItems(text, keys.size(), parsed)) return error;
    keys.insert(keys.end(), parsed.begin(), parsed.end());
    return std::nullopt;
}

namespace {

constexpr std::string_view PackLineStart = "# pack ";

// The pack a pack line names; nullopt when the line is damaged.
std::optional<RecordedPack> PackOfLine(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Removed unchecked: the caller must have seen that the line starts with PackLineStart.
    line.remove_prefix(PackLineStart.size());
    RecordedPack pack;
    if (!line.starts_with('"')) return std::nullopt;
    std::size_t i = 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
        // A backslash makes the next character literal, so \" does not end the name. One at the
        // very end of the line stands for itself, and the missing closing quote then fails below.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        pack.Name += line[i];
    }
    if (i >= line.size() || pack.Name.empty()) return std::nullopt;
    constexpr std::string_view Digest = " sha256 ";
    line.remove_prefix(i + 1);
    if (!line.starts_with(Digest)) return std::nullopt;
    line.remove_prefix(Digest.size());
    // SHA-256 is 32 bytes, hence 64 hex digits. The exact length also refuses trailing blanks or
    // notes.
    if (line.size() != 64) return std::nullopt;
    for (const char c : line) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    pack.Sha256 = std::string(line);
    return pack;
}

std::string PackNamed(const RecordedPack& pack) {
    return "the level pack " + Quoted(pack.Name) + " (SHA-256 " + pack.Sha256 + ")";
}

}  // namespace

std::string RecordedPackLine(const RecordedPack& pack) {
    std::string name;
    for (const char c : pack.Name) {
        // The reverse of the unescaping in PackOfLine: a"b is written as a\"b.
        if (c == '"' || c == '\\') name += '\\';
        name += c;
    }
    return std::string(PackLineStart) + "\"" + name + "\" sha256 " + pack.Sha256;
}

namespace {
constexpr std::string_view FirstLevelLineStart = "# from level ";
}  // namespace

std::string FirstLevelLine(int level) {
    const std::string number = std::to_string(level);
    return std::string(FirstLevelLineStart) + number + " (zubzab-sim --warp " + number + ")";
}

std::string StartingAtLevel(std::string keyFile, int level) {
    // Level 1 is what RecordedFirstLevel reports for a file without such a line, so none is
    // written.
    if (level <= 1) return keyFile;
    const auto headingEnd = keyFile.find('\n');
    // In "# a\n1:y\n" the heading ends at index 3, so the line goes in at 4, ahead of the first
    // key.
    const std::size_t at = headingEnd == std::string::npos ? keyFile.size() : headingEnd + 1;
    return keyFile.insert(at, FirstLevelLine(level) + "\n");
}

std::optional<std::string> RecordedFirstLevel(std::string_view contents, int& level) {
    // Zero doubles as "no such line yet", which works because a number starting with 0 is refused
    // below.
    int found = 0;
    int number = 0;
    while (!contents.empty()) {
        ++number;
        const auto newline = contents.find('\n');
        std::string_view line = contents.substr(0, newline);
        contents = newline == std::string_view::npos ? std::string_view{} : contents.substr(newline + 1);
        if (!line.starts_with(FirstLevelLineStart)) continue;
        const auto lineNumber = "line " + std::to_string(number) + ": ";
        if (found != 0) return lineNumber + "a second line that says where the game starts";
        line.remove_prefix(FirstLevelLineStart.size());
        const std::string_view digits = line.substr(0, line.find_first_not_of("0123456789"));
        const std::string_view rest = line.substr(digits.size());
        // The number may be followed by a space and a note, as FirstLevelLine writes, but "7x" is
        // damaged.
        const bool endsWell = rest.empty() || rest == "\r" || rest.starts_with(' ');
        // Four digits at most keep the sum below within 9999. An error leaves `level` untouched.
        if (digits.empty() || digits.size() > 4 || digits.front() == '0' || !endsWell) {
            return lineNumber + "the line that says where the game starts is damaged; it reads # from level N";
        }
        for (const char digit : digits) found = found * 10 + (digit - '0');
    }
    level = found == 0 ? 1 : found;
    return std::nullopt;
}

std::optional<std::string> RecordedPackProblem(const std::optional<RecordedPack>& recorded,
                                               const std::optional<RecordedPack>& playing) {
    // Two absent packs are equal too, so past this line at least one is set and the dereferences
    // below hold.
    if (recorded == playing) return std::nullopt;
    if (!recorded) return "it was recorded with the ten built-in levels, not with " + PackNamed(*playing) + ": leave out --levels";
    if (!playing) return "it was recorded with " + PackNamed(*recorded) + ": give that pack with --levels FILE";
    return "it was recorded with " + PackNamed(*recorded) + ", not with " + PackNamed(*playing) +
           ": give that pack with --levels FILE";
}

std::optional<std::string> ParseKeyFile(std::string_view contents, std::vector<ScheduledKey>& keys,
                                        std::optional<RecordedPack>* pack) {
    std::vector<ScheduledKey> parsed;
    // A mark left in front would keep the first line from starting with its '#'.
    contents = WithoutByteOrderMark(contents);
    std::optional<RecordedPack> named;
    int number = 0;
    while (!contents.empty()) {
        ++number;
        const auto newline = contents.find('\n');
        std::string_view line = contents.substr(0, newline);
        contents = newline == std::string_view::npos ? std::string_view{} : contents.substr(newline + 1);
        // Tested before comments are cut, since this line starts with '#' and would vanish as one.
        if (line.starts_with(PackLineStart)) {
            const auto lineNumber = "line " + std::to_string(number) + ": ";
            if (named) return lineNumber + "a second line that names a level pack";
            named = PackOfLine(line);
            if (!named) return lineNumber + "the line that names a level pack is damaged; it reads # pack \"NAME\" sha256 HEX";
            continue;
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Only a '#' at the start or after a separator opens a comment, so "5:#" still names
            // that key.
            if (line[i] == '#' && (i == 0 || IsSeparator(line[i - 1]))) {
                line = line.substr(0, i);
                break;
            }
        }
        if (auto error = ParseItems(line, keys.size(), parsed)) return "line " + std::to_string(number) + ": " + *error;
    }
    keys.insert(keys.end(), parsed.begin(), parsed.end());
    // A file without a pack line clears what the caller's `pack` held; a null pointer means the
    // caller does not ask.
    if (pack != nullptr) *pack = std::move(named);
    return std::nullopt;
}

std::optional<std::string> ReadKeyFile(const std::string& path, std::vector<ScheduledKey>& keys,
                                       std::optional<RecordedPack>* pack) {
    std::string contents;
    if (auto error = ReadInputFile(path, contents, {.MaxBytes = MaxKeyFileBytes, .What = "a key file"})) return error;
    if (auto bad = ParseKeyFile(contents, keys, pack)) return Quoted(path) + ": " + *bad;
    return std::nullopt;
}

std::optional<std::string> KeyItemText(const ScheduledKey& key) {
    const auto name = key.Pause ? std::optional<std::string>(PauseName) : KeyName(key.Key);
    if (!name) return std::nullopt;
    return std::to_string(key.TimeMs) + ":" + *name;
}

std::string KeyFileText(std::string_view heading, std::span<const ScheduledKey> keys, std::string_view trailer,
                        const std::optional<RecordedPack>& pack) {
    // The "# " covers one line only, so heading and trailer must hold no line break, or the rest
    // would be read as items.
    std::string text = "# " + std::string(heading) + "\n";
    if (pack) text += RecordedPackLine(*pack) + "\n";
    for (const ScheduledKey& key : keys) {
        if (const auto item = KeyItemText(key)) {
            text += *item + "\n";
        } else {
            // Written as a comment, so ParseKeyFile still accepts the file but skips this key when
            // it is read back.
            text += "# at " + std::to_string(key.TimeMs) + " ms a key with no name: code " + std::to_string(key.Key.Char) +
                    ", scan code " + std::to_string(key.Key.Scan) + "\n";
        }
    }
    if (!trailer.empty()) text += "# " + std::string(trailer) + "\n";
    return text;
}
