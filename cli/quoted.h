// SPDX-License-Identifier: MIT
#pragma once
// Outside text (an argument, an item of a key file, a path) shown in a
// message: in double quotes, at most MaxQuotedCharacters characters and then
// "…", with control characters, quotes, backslashes and bytes that are no
// UTF-8 written as escapes (\n, \t, \x1B, ...), and the characters that turn
// the direction of text (U+202E and its kin) or show as nothing or as a
// mere blank (U+200B, U+FEFF, U+00A0, ...) as \u202E. So a 10 MB line, a
// NUL, a terminal's escape sequence, a name that reads backwards or one
// with an invisible mark in it never reaches the terminal raw.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t MaxQuotedCharacters = 60;

std::string Quoted(std::string_view text);

// The same escapes without the quotes, up to `limit` characters: for a
// path at the head of a "file:line: error:" message, which editors read.
std::string Escaped(std::string_view text, std::size_t limit);
