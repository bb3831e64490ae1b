// SPDX-License-Identifier: MIT
#include "services/assets/level_pack.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <span>

#include "services/assets/sha256.h"

using namespace level_pack;

// The parser's own parts, in a namespace of their own so that the web
// build can name them among what never waits.
namespace level_pack_parsing {

// What an argument may be. The values of the named constants are the
// graphics services' own (game/play/levels.cpp checks that they agree).
enum class Kind {
    Number,       // -1000..1000
    Colour,       // 0..3
    Radius,       // 0..1000
    LineStyle,    // SolidLn ... UserBitLn
    Thickness,    // NormWidth, ThickWidth
    FillPattern,  // EmptyFill ... CloseDotFill
    Font,         // DefaultFont, SmallFont, SansSerifFont
    Direction,    // HorizDir
    CharSize,     // 1..10
    TextColumn,   // a number, or centre
    Text,         // "..."
    Heading,      // right, left
};

// One accepted spelling of an argument. NamedConstant takes either the name or the number and
// stores the number.
struct Constant {
    std::string_view Name;
    int Value;
};

constexpr Constant LineStyles[] = {{"SolidLn", 0}, {"DottedLn", 1}, {"CenterLn", 2}, {"DashedLn", 3}, {"UserBitLn", 4}};
// The tables also decide which plain numbers pass. A thickness of 2 is refused because it is not
// listed, and so is font 1 below.
constexpr Constant Thicknesses[] = {{"NormWidth", 1}, {"ThickWidth", 3}};
constexpr Constant FillPatterns[] = {{"EmptyFill", 0},     {"SolidFill", 1},  {"LineFill", 2},      {"LtSlashFill", 3},
                                     {"SlashFill", 4},     {"BkSlashFill", 5}, {"LtBkSlashFill", 6}, {"HatchFill", 7},
                                     {"XHatchFill", 8},    {"InterleaveFill", 9}, {"WideDotFill", 10}, {"CloseDotFill", 11}};
constexpr Constant Fonts[] = {{"DefaultFont", 0}, {"SmallFont", 2}, {"SansSerifFont", 3}};
constexpr Constant Directions[] = {{"HorizDir", 0}};
constexpr Constant Headings[] = {{"right", 0}, {"left", 1}};

// One row of the grammar. The length of Arguments is the exact argument count, and their order
// decides which slot of the operation's Numbers each value lands in, so reordering them changes
// what a reader of the operation sees.
struct Signature {
    LevelWord Word;
    std::string_view Name;
    std::string_view Takes;  // for "Bar takes 4 numbers, found 3"
    std::initializer_list<Kind> Arguments;
};

// ParseLine matches words against this table and LevelWordName looks names up in it, so a new
// operation needs one row here. The argument lists live as long as this array does; a copied
// Signature would still point into it.
const Signature Signatures[] = {
    {LevelWord::SetColor, "SetColor", "a colour", {Kind::Colour}},
    {LevelWord::SetLineStyle, "SetLineStyle", "a style, a pattern and a thickness",
     {Kind::LineStyle, Kind::Number, Kind::Thickness}},
    {LevelWord::SetFillStyle, "SetFillStyle", "a fill pattern and a colour", {Kind::FillPattern, Kind::Colour}},
    {LevelWord::SetTextStyle, "SetTextStyle", "a font, a direction and a size", {Kind::Font, Kind::Direction, Kind::CharSize}},
    {LevelWord::Line, "Line", "4 numbers", {Kind::Number, Kind::Number, Kind::Number, Kind::Number}},
    {LevelWord::Rectangle, "Rectangle", "4 numbers", {Kind::Number, Kind::Number, Kind::Number, Kind::Number}},
    {LevelWord::Bar, "Bar", "4 numbers", {Kind::Number, Kind::Number, Kind::Number, Kind::Number}},
    {LevelWord::Circle, "Circle", "3 numbers", {Kind::Number, Kind::Number, Kind::Radius}},
    {LevelWord::FloodFill, "FloodFill", "3 numbers", {Kind::Number, Kind::Number, Kind::Colour}},
    {LevelWord::OutTextXY, "OutTextXY", "a column, a row and a text", {Kind::TextColumn, Kind::Number, Kind::Text}},
    {LevelWord::CutGoalGap, "CutGoalGap", "1 number", {Kind::Number}},
    {LevelWord::Obstacle, "Obstacle", "4 numbers and right or left",
     {Kind::Number, Kind::Number, Kind::Number, Kind::Number, Kind::Heading}},
};

std::string Quote(std::string_view token) {
    // Whatever the file holds, the message stays printable and short.
    std::string quoted = "\"";
    // The limit of 24 counts bytes of the token, not of the result: a tab becomes the four
    // characters \x09, so the quoted form can be up to four times as long.
    for (std::size_t i = 0; i < token.size() && i < 24; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7F) {
            quoted += static_cast<char>(c);
        } else {
            constexpr char Digits[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += Digits[c >> 4];
            quoted += Digits[c & 15];
        }
    }
    if (token.size() > 24) quoted += "...";
    return quoted + "\"";
}

// Joins names for a message: one gives "HorizDir", two give "right or left", three give
// "DefaultFont, SmallFont or SansSerifFont".
std::string Names(std::span<const Constant> constants) {
    std::string names;
    for (std::size_t i = 0; i < constants.size(); ++i) {
        if (i > 0) names += i + 1 == constants.size() ? " or " : ", ";
        names += constants[i].Name;
    }
    return names;
}

// Text is a view into the line being parsed, so a token must not outlive the pack's text. Column
// counts bytes from 1, and a tab counts as one.
struct Token {
    std::string_view Text;  // as written; a text with its quotes
    int Column = 0;
};

// The tokens of one line up to its comment: runs of characters between
// blanks, a text from quote to quote. A problem ends the line's tokens.
struct LineTokens {
    std::vector<Token> Tokens;
    std::optional<LevelPackError> Problem;
};

// Splits without judging the words. If a text is left open, the tokens before it are still
// returned along with the problem, and it is up to the caller not to use them as a whole line.
LineTokens Tokenise(std::string_view line, int lineNumber) {
    LineTokens out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // A carriage return counts as a blank, so lines ending in \r\n read the same as lines
        // ending in \n.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        const std::size_t start = i;
        // Inside a text, blanks and # are ordinary characters. A backslash takes the next
        // character with it, so the quote in \" does not close the text; whether the escape is a
        // permitted one is left to TextOf.
        if (c == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') i += line[i] == '\\' && i + 1 < line.size() ? 2 : 1;
            if (i >= line.size()) {
                out.Problem = LevelPackError{lineNumber, static_cast<int>(start) + 1, "the text has no closing quote"};
                return out;
            }
            ++i;
        } else {
            // A bare word also stops at # and at a quote, so 12"ab" gives the two tokens 12 and
            // "ab". Its first character is none of the stopping ones, so the loop always moves on
            // by at least one.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#' &&
                   line[i] != '"') {
                ++i;
            }
        }
        out.Tokens.push_back({line.substr(start, i - start), static_cast<int>(start) + 1});
    }
    return out;
}

// Reads an optional minus sign and decimal digits, nothing else: an empty token, a lone "-", "+5"
// and "1.5" all give nullopt.
std::optional<int> NumberOf(std::string_view token) {
    std::size_t i = token.starts_with('-') ? 1 : 0;
    if (i == token.size()) return std::nullopt;
    long value = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return std::nullopt;
        // Holding the value at 1000000 keeps a long row of digits from overflowing, while leaving
        // it far outside the ranges that the callers accept. 99999999999 becomes 1000000 and is
        // then refused as out of range.
        value = std::min(value * 10 + (token[i] - '0'), 1000000L);
    }
    return static_cast<int>(token.starts_with('-') ? -value : value);
}

// A text token's characters, its escapes (\" and \\) undone; or what is wrong.
struct TextValue {
    std::string Text;
    std::optional<std::string> Problem;
};

// Expects a token as Tokenise cuts it. Only the opening quote is tested, because a token that
// begins with one was cut at its closing quote. When Problem is set, Text may be partly filled and
// must not be used.
TextValue TextOf(std::string_view token) {
    TextValue out;
    if (token.size() < 2 || !token.starts_with('"')) {
        out.Problem = "expected a text in double quotes, found " + Quote(token);
        return out;
    }
    const std::string_view inside = token.substr(1, token.size() - 2);
    for (std::size_t i = 0; i < inside.size(); ++i) {
        char c = inside[i];
        if (c == '\\') {
            // The end is tested first, so that the character after the backslash is read only if
            // there is one.
            if (i + 1 == inside.size() || (inside[i + 1] != '"' && inside[i + 1] != '\\')) {
                out.Problem = "a text may hold \\\" and \\\\, not " + Quote(inside.substr(i, 2));
                return out;
            }
            // Steps onto the escaped character, which the loop then passes over: a\"b is stored as
            // the three characters a"b.
            c = inside[++i];
        } else if (c < FirstTextCharacter || c > LastTextCharacter) {
            out.Problem = "a text holds the characters from ' ' to '~' only, found " + Quote(inside.substr(i, 1));
            return out;
        }
        out.Text += c;
    }
    // The length is measured after the escapes are undone, so \" counts as one character.
    if (out.Text.size() > MaxTextLength) {
        out.Problem = "the text has " + std::to_string(out.Text.size()) + " characters, at most " +
                      std::to_string(MaxTextLength);
    }
    return out;
}

std::string Range(int low, int high) { return std::to_string(low) + " to " + std::to_string(high); }

// One argument's value; or what is wrong with it.
struct ArgumentValue {
    // Number stays 0 for a text and for centre, so a reader has to look at Centred before using a
    // column of 0.
    int Number = 0;
    bool Centred = false;
    std::string Text;
    std::optional<std::string> Problem;
};

ArgumentValue RangedNumber(std::string_view token, int low, int high, std::string_view what) {
    ArgumentValue out;
    const auto number = NumberOf(token);
    // Both ends of the range are allowed. For a colour, 3 passes and 4 gives: expected a colour
    // from 0 to 3, found "4".
    if (!number || *number < low || *number > high) {
        out.Problem = "expected " + std::string(what) + " from " + Range(low, high) + ", found " + Quote(token);
    } else {
        out.Number = *number;
    }
    return out;
}

// A named constant, or a plain number that is one of their values.
ArgumentValue NamedConstant(std::string_view token, std::span<const Constant> constants, std::string_view what) {
    ArgumentValue out;
    // Read once, before the loop; for a name it is nullopt and only the spelling counts. Names
    // must match in upper and lower case too.
    const auto number = NumberOf(token);
    for (const Constant& constant : constants) {
        if (token == constant.Name || (number && *number == constant.Value)) {
            out.Number = constant.Value;
            return out;
        }
    }
    // Builds the list of numbers for the message, for example: expected a thickness: NormWidth or
    // ThickWidth (or 1, 3), found "2".
    std::string values;
    for (const Constant& constant : constants) values += (values.empty() ? "" : ", ") + std::to_string(constant.Value);
    out.Problem = "expected " + std::string(what) + ": " + Names(constants) + " (or " + values + "), found " + Quote(token);
    return out;
}

// Turns one token into a value by the kind its place in the signature asks for. It reports through
// Problem and leaves the line and column to ParseOperation, which knows them.
ArgumentValue ArgumentOf(Kind kind, std::string_view token) {
    switch (kind) {
        case Kind::Number: return RangedNumber(token, MinNumber, MaxNumber, "a number");
        case Kind::Colour: return RangedNumber(token, 0, 3, "a colour");
        case Kind::Radius: return RangedNumber(token, 0, MaxNumber, "a radius");
        case Kind::CharSize: return RangedNumber(token, 1, 10, "a size");
        case Kind::LineStyle: return NamedConstant(token, LineStyles, "a line style");
        case Kind::Thickness: return NamedConstant(token, Thicknesses, "a thickness");
        case Kind::FillPattern: return NamedConstant(token, FillPatterns, "a fill pattern");
        case Kind::Font: return NamedConstant(token, Fonts, "a font");
        case Kind::Direction: return NamedConstant(token, Directions, "a direction");
        case Kind::Heading: return NamedConstant(token, Headings, "a heading");
        case Kind::TextColumn: {
            // Only this exact spelling centres the text; any other word goes on to be read as a
            // number and is refused there.
            if (token == "centre") return {.Centred = true};
            return RangedNumber(token, MinNumber, MaxNumber, "centre or a number");
        }
        case Kind::Text: {
            TextValue text = TextOf(token);
            return {.Text = std::move(text.Text), .Problem = std::move(text.Problem)};
        }
    }
    // Each kind returns from its own case above, so this is reached only by a kind that was added
    // without one.
    return {.Problem = "cannot be read"};
}

bool SameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep std::tolower away from negative values, for which it is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Reads a pack line by line and keeps going after an error, so that one run can list many. It
// serves a single Parse: Result moves the errors and the pack out. The text is only viewed and
// must stay alive until then.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    ParsedLevelPack Parse() {
        if (text_.size() > MaxFileBytes) {
            Fail(0, 0, "the file has " + std::to_string(text_.size()) + " bytes, more than a pack may have (" +
                           std::to_string(MaxFileBytes) + ")");
            return Result();
        }
        int lineNumber = 0;
        std::size_t start = 0;
        while (start < text_.size()) {
            // A last line without a newline ends at the end of the text, since find then returns
            // npos, the largest value. A newline at the very end does not produce an extra empty
            // line.
            const std::size_t end = std::min(text_.find('\n', start), text_.size());
            ParseLine(text_.substr(start, end - start), ++lineNumber);
            start = end + 1;
        }
        if (!named_) Fail(0, 0, "the pack has no name: it starts with a line such as pack \"My levels\"");
        if (pack_.Levels.empty()) Fail(0, 0, "the pack has no level: each level starts with a line level");
        return Result();
    }

private:
    // Keeps the first MaxErrorsListed errors and only counts the rest, so a badly broken file
    // cannot grow the list without end.
    void Fail(int line, int column, std::string message) {
        if (errors_.size() < MaxErrorsListed) {
            errors_.push_back({line, column, std::move(message)});
        } else {
            ++unlisted_;
        }
    }

    ParsedLevelPack Result() {
        ParsedLevelPack out;
        out.Errors = std::move(errors_);
        if (unlisted_ > 0) out.Errors.push_back({0, 0, "and " + std::to_string(unlisted_) + " more errors"});
        // The pack is handed out only when there is no error at all, so callers never get a
        // half-read one. The hash covers the raw text, so even a changed comment or line ending
        // gives a different value.
        if (out.Errors.empty()) {
            pack_.Sha256 = Sha256Hex(text_);
            out.Pack = std::move(pack_);
        }
        return out;
    }

    void ParseLine(std::string_view line, int lineNumber) {
        LineTokens tokens = Tokenise(line, lineNumber);
        if (tokens.Problem) Fail(tokens.Problem->Line, tokens.Problem->Column, tokens.Problem->Message);
        // Blank lines and comment lines end here, before front() is called on the list, which
        // needs at least one token.
        if (tokens.Tokens.empty()) return;
        const Token& first = tokens.Tokens.front();
        const std::span<const Token> arguments(tokens.Tokens.data() + 1, tokens.Tokens.size() - 1);
        // Reading on would add misleading errors: OutTextXY centre 10 "Hi without its closing
        // quote would also be told that it has 2 arguments.
        if (tokens.Problem) return;  // the line's words are not all there
        if (first.Text == "pack") return ParseName(first, arguments, lineNumber);
        if (first.Text == "level") return ParseLevel(first, arguments, lineNumber);
        for (const Signature& signature : Signatures) {
            if (first.Text == signature.Name) return ParseOperation(signature, first, arguments, lineNumber);
        }
        std::string message = "unknown word " + Quote(first.Text) + "; expected an operation, level or pack";
        for (const Signature& signature : Signatures) {
            // The hint changes nothing about the outcome: bar is still an error, but its message
            // ends in (did you mean Bar?).
            if (SameLetters(first.Text, signature.Name)) message += " (did you mean " + std::string(signature.Name) + "?)";
        }
        Fail(lineNumber, first.Column, std::move(message));
    }

    void ParseName(const Token& word, std::span<const Token> arguments, int lineNumber) {
        if (named_) {
            Fail(lineNumber, word.Column, "the pack is named already, on line " + std::to_string(nameLine_));
            return;
        }
        // Set before the name is checked, so that a faulty name is reported once, and a second
        // pack line is refused even then.
        named_ = true;
        nameLine_ = lineNumber;
        // Does not return: the misplaced name is still read, so its own errors show up in the same
        // run.
        if (!pack_.Levels.empty()) Fail(lineNumber, word.Column, "the pack's name comes before its first level");
        if (arguments.size() != 1) {
            Fail(lineNumber, word.Column, "pack takes a name in double quotes, found " + std::to_string(arguments.size()) +
                                              (arguments.size() == 1 ? " word" : " words"));
            return;
        }
        TextValue name = TextOf(arguments[0].Text);
        if (!name.Problem && name.Text.empty()) name.Problem = "the pack's name is empty";
        if (!name.Problem && name.Text.size() > MaxNameLength) {
            name.Problem = "the pack's name has " + std::to_string(name.Text.size()) + " characters, at most " +
                           std::to_string(MaxNameLength);
        }
        if (name.Problem) {
            Fail(lineNumber, arguments[0].Column, *name.Problem);
            return;
        }
        pack_.Name = std::move(name.Text);
    }

    void ParseLevel(const Token& word, std::span<const Token> arguments, int lineNumber) {
        // The level is begun in spite of the extra words; otherwise its operations would be
        // counted to the level before, or reported as coming before the first.
        if (!arguments.empty()) {
            Fail(lineNumber, arguments[0].Column, "level takes nothing, found " + Quote(arguments[0].Text));
        }
        // From the first level too many, tooManyLevels_ stays set to the end of the file. It keeps
        // this error from repeating and makes ParseOperation skip what follows.
        if (pack_.Levels.size() == MaxLevels) {
            if (!tooManyLevels_) {
                Fail(lineNumber, word.Column, "a pack holds at most " + std::to_string(MaxLevels) + " levels");
            }
            tooManyLevels_ = true;
            return;
        }
        // The limits on operations and obstacles hold per level, so their state starts afresh with
        // each one.
        pack_.Levels.push_back({.Operations = {}, .Line = lineNumber});
        tooManyOperations_ = false;
        obstacles_ = 0;
    }

    void ParseOperation(const Signature& signature, const Token& word, std::span<const Token> arguments,
                        int lineNumber) {
        if (pack_.Levels.empty()) {
            Fail(lineNumber, word.Column,
                 std::string(signature.Name) + " before the first level: each level starts with a line level");
            return;
        }
        // Without this, the operations of a refused level would be added to the last accepted one.
        if (tooManyLevels_) return;
        const std::size_t wanted = signature.Arguments.size();
        if (arguments.size() != wanted) {
            // Points at the first argument too many, or at the word itself if some are missing:
            // Circle 10 20 5 7 points at the 7, Circle 10 20 at Circle.
            const int column = arguments.size() > wanted ? arguments[wanted].Column : word.Column;
            Fail(lineNumber, column,
                 std::string(signature.Name) + " takes " + std::string(signature.Takes) + ", found " +
                     std::to_string(arguments.size()));
            return;
        }
        LevelOperation operation{.Word = signature.Word, .Line = lineNumber};
        bool good = true;
        // Goes through all the arguments even after a bad one, so that each gets its own error
        // with its own column.
        for (std::size_t i = 0; i < wanted; ++i) {
            ArgumentValue value = ArgumentOf(signature.Arguments.begin()[i], arguments[i].Text);
            if (value.Problem) {
                Fail(lineNumber, arguments[i].Column, std::string(signature.Name) + ": " + *value.Problem);
                good = false;
                continue;
            }
            // The index is the argument's place in the line, and places without a number hold 0:
            // OutTextXY centre 10 "Hi" gives 0, 10, 0 with Centred set. The narrowing loses
            // nothing, as ArgumentOf has already checked the range.
            operation.Numbers[i] = static_cast<std::int16_t>(value.Number);
            operation.Centred = operation.Centred || value.Centred;
            if (signature.Arguments.begin()[i] == Kind::Text) operation.Text = std::move(value.Text);
        }
        Level& level = pack_.Levels.back();
        // An obstacle with a bad argument still counts towards the limit, but one with the wrong
        // number of arguments has returned above and does not.
        if (signature.Word == LevelWord::Obstacle && ++obstacles_ > MaxObstacles) {
            Fail(lineNumber, word.Column, "a level has at most " + std::to_string(MaxObstacles) + " obstacles");
            return;
        }
        // Tested before adding, so exactly MaxOperations fit and the next one is reported, once
        // per level.
        if (level.Operations.size() == MaxOperations) {
            if (!tooManyOperations_) {
                Fail(lineNumber, word.Column, "a level has at most " + std::to_string(MaxOperations) +
                                                  " operations; this one began on line " + std::to_string(level.Line));
            }
            tooManyOperations_ = true;
            return;
        }
        if (good) level.Operations.push_back(std::move(operation));
    }

    std::string_view text_;
    LevelPack pack_;
    std::vector<LevelPackError> errors_;
    std::size_t unlisted_ = 0;
    bool named_ = false;
    int nameLine_ = 0;
    bool tooManyLevels_ = false;
    bool tooManyOperations_ = false;
    std::size_t obstacles_ = 0;
};

}  // namespace level_pack_parsing

using namespace level_pack_parsing;

// Finds the name in the same table that the parser reads by, so messages spell a word as a pack
// must. A value without a row gives "?".
std::string_view LevelWordName(LevelWord word) {
    for (const Signature& signature : Signatures) {
        if (signature.Word == word) return signature.Name;
    }
    return "?";
}

std::string LevelPackErrorText(const LevelPackError& error) {
    if (error.Line == 0) return error.Message;
    std::string text = "line " + std::to_string(error.Line);
    if (error.Column > 0) text += ", column " + std::to_string(error.Column);
    return text + ": " + error.Message;
}

// Each call makes a new parser, so nothing carries over from one pack to the next.
ParsedLevelPack ParseLevelPack(std::string_view text) { return Parser(text).Parse(); }
