// SPDX-License-Identifier: MIT
#include "cli/quoted.h"

#include <cstdint>

namespace {

// The marks, embeddings, overrides and isolates that change the direction
// in which a terminal shows the text after them.
bool TurnsDirection(std::uint32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// A character that is shown as an escape: "\u202E".
std::string CodeEscape(std::uint32_t code) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escape = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) escape += hex[(code >> shift) & 0x0F];
    return escape;
}

// A well-formed UTF-8 sequence at the start of a text (not overlong, no
// surrogate): its length and its character; length 0 when there is none.
struct Sequence {
    std::size_t Length = 0;
    std::uint32_t Code = 0;
};

Sequence SequenceAt(std::string_view text) {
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
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return {};
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {length, code};
}

std::string ByteEscape(std::uint8_t byte) {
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

std::string Escaped(std::string_view text, std::size_t limit) {
    std::string shown;
    for (std::size_t characters = 0; !text.empty(); ++characters) {
        if (characters == limit) {
            shown += "\xE2\x80\xA6";  // …
            break;
        }
        const Sequence sequence = SequenceAt(text);
        if (sequence.Length > 0 && TurnsDirection(sequence.Code)) {
            shown += CodeEscape(sequence.Code);
        } else if (sequence.Length > 0 && sequence.Code >= 0xA0) {  // not a C1 control
            shown += text.substr(0, sequence.Length);
        } else {
            shown += ByteEscape(static_cast<std::uint8_t>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        text.remove_prefix(sequence.Length);
    }
    return shown;
}

std::string Quoted(std::string_view text) { return "\"" + Escaped(text, MaxQuotedCharacters) + "\""; }
