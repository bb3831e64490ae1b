#include "cli/quoted.h"

#include <cstdint>

namespace {

// The length of the UTF-8 sequence at the start of `text` when it is one of
// a character that may be shown as it is (no C1 control, no surrogate, not
// overlong); 0 otherwise.
std::size_t ShowableSequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code < 0xA0) return 0;  // the C1 controls
    return length;
}

std::string Escaped(std::uint8_t byte) {
    switch (byte) {
        case '\n': return "\\n";
        case '\t': return "\\t";
        case '\r': return "\\r";
        case '"': return "\\\"";
        case '\\': return "\\\\";
        default: break;
    }
    if (byte >= 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
    static constexpr char hex[] = "0123456789ABCDEF";
    return std::string{'\\', 'x', hex[byte >> 4], hex[byte & 0x0F]};
}

}  // namespace

std::string Quoted(std::string_view text) {
    std::string shown = "\"";
    std::size_t characters = 0;
    while (!text.empty()) {
        if (characters == MaxQuotedCharacters) {
            shown += "\xE2\x80\xA6";  // …
            break;
        }
        const std::size_t sequence = ShowableSequence(text);
        if (sequence > 0) {
            shown += text.substr(0, sequence);
            text.remove_prefix(sequence);
        } else {
            shown += Escaped(static_cast<std::uint8_t>(text[0]));
            text.remove_prefix(1);
        }
        ++characters;
    }
    return shown + "\"";
}
