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

// What a terminal shows as nothing, or as a blank no different from a
// space: the format characters (zero-width spaces and joiners, the byte
// order mark, the soft hyphen, the tags), the line and paragraph
// separators, the spaces that are not U+0020, the fillers, the blank
// braille pattern and the variation selectors. A name made of them would
// look like another.
bool Invisible(std::uint32_t code) {
    static constexpr struct {
        std::uint32_t First, Last;
    } ranges[] = {
        {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x0600, 0x0605}, {0x06DD, 0x06DD},
        {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x115F, 0x1160}, {0x1680, 0x1680},
        {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x2000, 0x200D}, {0x2028, 0x2029}, {0x202F, 0x202F},
        {0x205F, 0x2065}, {0x206A, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto& range : ranges) {
        if (code >= range.First && code <= range.Last) return true;
    }
    return false;
}

// A character that is shown as an escape: "\u202E", "\U000E0041".
std::string CodeEscape(std::uint32_t code) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const bool wide = code > 0xFFFF;
    std::string escape = wide ? "\\U" : "\\u";
    for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4) escape += hex[(code >> shift) & 0x0F];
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
        if (sequence.Length > 0 && (TurnsDirection(sequence.Code) || Invisible(sequence.Code))) {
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
