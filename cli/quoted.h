#pragma once
// Outside text (an argument, an item of a key file, a path) shown in a
// message: in double quotes, at most MaxQuotedCharacters characters and then
// "…", with control characters, quotes, backslashes and bytes that are no
// UTF-8 written as escapes (\n, \t, \x1B, ...). So a 10 MB line, a NUL or a
// terminal's escape sequence never reaches the terminal raw.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t MaxQuotedCharacters = 60;

std::string Quoted(std::string_view text);
