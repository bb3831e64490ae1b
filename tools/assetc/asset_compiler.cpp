// SPDX-License-Identifier: MIT
#include "tools/assetc/asset_compiler.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <sstream>

#include "cli/quoted.h"
#include "services/assets/asset_rules.h"
#include "services/assets/assets.h"
#include "services/assets/level_pack.h"

namespace {

using namespace asset_rules;

// The glyph tables and CharacterSet are both indexed by c - FirstChar, so a character must be
// checked against these bounds before it is used as an index. The error texts spell the range out
// as 32..126 and do not follow a change here.
constexpr int FirstChar = BitmapFont::First;
constexpr int LastChar = BitmapFont::Last;
constexpr int CharCount = LastChar - FirstChar + 1;

// One meaningful line of a source: blank lines and lines starting with ';'
// are dropped, the rest is split at white space.
struct SourceLine {
    // Counted from 1 over all the lines of the text, dropped ones included, so that messages point
    // at the place in the file.
    int Number = 0;
    std::vector<std::string> Words;
};

// A cursor over the meaningful lines, all split up front in the constructor. The list does not
// change after that, so a reference from Peek or Take stays good while later lines are taken. A
// broken source ends in a thrown SourceError, so parsing stops at the first problem.
class Source {
public:
    Source(std::string_view text, const std::string& file) : file_(file) {
        std::istringstream in{std::string(text)};
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream words(line);
            SourceLine parsed{number, {}};
            for (std::string w; words >> w;) parsed.Words.push_back(w);
            // The empty test must come first, since the second reads Words[0]. Only the start of
            // the first word marks a comment: `char ;` keeps its second word and defines the
            // semicolon, and a ';' after other words is an ordinary word.
            if (parsed.Words.empty() || parsed.Words[0][0] == ';') continue;
            lines_.push_back(std::move(parsed));
        }
        // Dropped lines at the end count too. An empty text leaves 0.
        endLine_ = number;
    }

    bool AtEnd() const { return next_ >= lines_.size(); }
    // Neither Peek nor Take looks at the bounds; callers ask AtEnd first.
    const SourceLine& Peek() const { return lines_[next_]; }
    const SourceLine& Take() { return lines_[next_++]; }
    int EndLine() const { return endLine_; }
    // The line of the next meaningful line, or the end.
    int NextLine() const { return AtEnd() ? endLine_ : Peek().Number; }

    [[noreturn]] void Fail(int line, const std::string& message) const { throw SourceError{file_, line, message}; }
    [[noreturn]] void Fail(const SourceLine& line, const std::string& message) const { Fail(line.Number, message); }
    // A broken rule, at `line`.
    void Check(int line, const std::optional<std::string>& problem) const {
        if (problem) Fail(line, *problem);
    }

private:
    std::string file_;
    std::vector<SourceLine> lines_;
    std::size_t next_ = 0;
    int endLine_ = 0;
};

// A whole number as written: an optional minus and decimal digits, no more.
std::optional<long> ParseInteger(std::string_view word) {
    std::string_view digits = word.starts_with('-') ? word.substr(1) : word;
    // A lone "-" leaves no digits and is refused. Nine digits reach 999999999 at most, which fits
    // even a 32-bit long, so the sum below cannot overflow; leading zeros count towards the nine.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return word.starts_with('-') ? -value : value;
}

// Exactly two hex digits: "-1" and "+f" are no colour components.
std::optional<std::uint8_t> ParseHexByte(std::string_view word) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The length is tested first, so that word[0] and word[1] exist. "fF" gives 15 * 16 + 15 =
    // 255.
    if (word.size() != 2 || digit(word[0]) < 0 || digit(word[1]) < 0) return std::nullopt;
    return static_cast<std::uint8_t>(digit(word[0]) * 16 + digit(word[1]));
}

std::optional<double> ParseNumber(std::string_view word) {
    if (word.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const double value = std::stod(std::string(word), &used);
        // stod stops at the first character it cannot use, so "1.5x" gives used = 3 of 4 and is
        // refused. It also reads "inf" and "nan", which isfinite turns away. Words that are no
        // number, or too large for a double, make it throw and end in the catch.
        if (used != word.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

long WholeNumber(const Source& src, const SourceLine& line, const std::string& word, const char* what) {
    const auto value = ParseInteger(word);
    if (!value) src.Fail(line, std::string("expected ") + what + " (a whole number), found " + Quoted(word));
    return *value;
}

// For the numbers of the sources' own syntax (segments of an arc).
long IntegerIn(const Source& src, const SourceLine& line, const std::string& word, long low, long high,
               const char* what) {
    const long value = WholeNumber(src, line, word, what);
    // Both ends of the range are allowed.
    if (value < low || value > high) {
        src.Fail(line, std::string(what) + " " + word + " is out of range " + std::to_string(low) + ".." +
                           std::to_string(high));
    }
    return value;
}

void ExpectWords(const Source& src, const SourceLine& line, std::size_t count, const char* form) {
    if (line.Words.size() != count) src.Fail(line, std::string("expected '") + form + "'");
}

// The character a `char` line names: the character itself, "space", or its
// decimal code when the word is longer than one character.
int CharacterOf(const Source& src, const SourceLine& line, const std::string& word) {
    // One character always stands for itself, so `char 5` is the digit five, code 53, and not code
    // 5. The cast to unsigned char keeps bytes above 127 from turning negative; they fail the
    // range test as what they are.
    if (word.size() == 1) {
        const int c = static_cast<unsigned char>(word[0]);
        if (c < FirstChar || c > LastChar) src.Fail(line, "character outside 32..126");
        return c;
    }
    if (word == "space") return ' ';
    const auto code = ParseInteger(word);
    if (!code) src.Fail(line, "expected a character, 'space' or a character code, found " + Quoted(word));
    if (*code < FirstChar || *code > LastChar) src.Fail(line, "character code " + word + " is outside 32..126");
    return static_cast<int>(*code);
}

// For messages: 65 becomes 'A' (65), while a space is written as a word because it would not show
// between quotes.
std::string Describe(int c) {
    if (c == ' ') return "space";
    return std::string("'") + static_cast<char>(c) + "' (" + std::to_string(c) + ")";
}

// Every character 32..126 defined exactly once; the line of each.
class CharacterSet {
public:
    // Needs a c that CharacterOf has let through, as the index is not checked here. Zero can mean
    // "not defined yet" because source lines are numbered from 1.
    void Define(const Source& src, const SourceLine& line, int c) {
        int& seen = lines_[static_cast<std::size_t>(c - FirstChar)];
        if (seen != 0) src.Fail(line, Describe(c) + " is already defined on line " + std::to_string(seen));
        seen = line.Number;
    }
    // Stops at the lowest missing code and reports it on the last line, as a missing character has
    // no line of its own.
    void RequireAll(const Source& src) const {
        for (int c = FirstChar; c <= LastChar; ++c) {
            if (LineOf(c) == 0) src.Fail(src.EndLine(), "character " + Describe(c) + " is missing");
        }
    }
    int LineOf(int c) const { return lines_[static_cast<std::size_t>(c - FirstChar)]; }

private:
    std::array<int, CharCount> lines_{};
};

// A header keyword that may come once: the line it came on.
class Once {
public:
    // Keeps the pointer and not a copy, so the text must outlive the object; the callers pass
    // string literals.
    explicit Once(const char* what) : what_(what) {}
    void Take(const Source& src, const SourceLine& line) {
        if (line_ != 0) src.Fail(line, std::string(what_) + " is already given on line " + std::to_string(line_));
        line_ = line.Number;
    }
    // `KEYWORD NAME`: the name, held to the rules for names.
    std::string TakeName(const Source& src, const SourceLine& line, const char* form) {
        // The word count is checked before the keyword is marked as given, and the name's own
        // rules come last, so a malformed second `driver` line is reported for its form and not as
        // a repeat.
        ExpectWords(src, line, 2, form);
        Take(src, line);
        src.Check(line.Number, NameProblem(line.Words[1]));
        return line.Words[1];
    }
    // `KEYWORD N`: the whole number.
    long TakeNumber(const Source& src, const SourceLine& line, const char* form, const char* numberWhat) {
        ExpectWords(src, line, 2, form);
        Take(src, line);
        // Only the form of the number is checked here. Its range is left to the caller, which has
        // the matching rule.
        return WholeNumber(src, line, line.Words[1], numberWhat);
    }
    bool Given() const { return line_ != 0; }
    int Line() const { return line_; }

private:
    const char* what_;
    int line_ = 0;
};

// ---------------------------------------------------------------- driver

void ReadColours(Source& src, DriverMode& mode) {
    // A line belongs to the colours as long as its first word is a whole number. The first other
    // line is only peeked at, and stays for the caller's keyword loop.
    while (!src.AtEnd() && ParseInteger(src.Peek().Words[0])) {
        const SourceLine& colour = src.Take();
        if (colour.Words.size() < 5) src.Fail(colour, "expected 'INDEX NAME RR GG BB'");
        // The loop condition has already parsed this same word, so the optional holds a value.
        if (*ParseInteger(colour.Words[0]) != mode.Colours) {
            src.Fail(colour, "colours are numbered 0, 1, ... in order; expected colour " + std::to_string(mode.Colours));
        }
        Rgb rgb{};
        std::uint8_t* components[] = {&rgb.R, &rgb.G, &rgb.B};
        for (std::size_t k = 0; k < 3; ++k) {
            // Components are taken from the end of the line, so a colour name may have several
            // words: in `7 LIGHT GREY AA AA AA` there are 6 words, and red is word 6 - 3 + 0 = 3.
            // The name itself is not kept.
            const std::string& hex = colour.Words[colour.Words.size() - 3 + k];
            const auto value = ParseHexByte(hex);
            if (!value) src.Fail(colour, "expected a two-digit hex colour component, found " + Quoted(hex));
            *components[k] = *value;
        }
        // Past the fourth, only counted: the rules refuse the mode.
        if (mode.Colours < static_cast<int>(mode.Palette.size())) mode.Palette[static_cast<std::size_t>(mode.Colours)] = rgb;
        ++mode.Colours;
    }
}

}  // namespace

// Reads keywords in any order, each mode taking the colour lines that follow it. Rules on single
// values are checked at their own line; DriverProblem then judges the whole description, and only
// one that passes is encoded.
AssetBlob CompileDriverSource(std::string_view text, const std::string& file) {
    Source src(text, file);
    DriverDescription driver;
    Once name("the driver's name"), number("the driver number");
    // Runs parallel to driver.Modes: entry i is the line of mode i, so that a problem found in the
    // finished driver can still be put on a source line.
    std::vector<int> modeLines;

    while (!src.AtEnd()) {
        const SourceLine& line = src.Take();
        const std::string& key = line.Words[0];
        if (key == "driver") {
            driver.Name = name.TakeName(src, line, "driver NAME");
        } else if (key == "number") {
            const long value = number.TakeNumber(src, line, "number N", "a driver number");
            src.Check(line.Number, DriverNumberProblem(value));
            driver.Number = static_cast<int>(value);
        } else if (key == "mode") {
            ExpectWords(src, line, 4, "mode NUMBER NAME WIDTHxHEIGHT");
            const long index = WholeNumber(src, line, line.Words[1], "a mode number");
            // The number of modes read so far is the number the next one must have, so gaps,
            // repeats and a start other than 0 all fail here.
            if (index != static_cast<long>(driver.Modes.size())) {
                src.Fail(line, "modes are numbered 0, 1, 2, ... in order; expected mode " +
                                   std::to_string(driver.Modes.size()));
            }
            DriverMode mode;
            mode.Name = line.Words[2];
            src.Check(line.Number, NameProblem(mode.Name));
            const std::string& size = line.Words[3];
            // Splits at the first 'x': "320x200" gives x = 3, then "320" and "200". A second 'x'
            // stays in the height part, and WholeNumber refuses it.
            const auto x = size.find('x');
            if (x == std::string::npos) src.Fail(line, "expected WIDTHxHEIGHT, found " + Quoted(size));
            const long width = WholeNumber(src, line, size.substr(0, x), "a width");
            const long height = WholeNumber(src, line, size.substr(x + 1), "a height");
            src.Check(line.Number, ModeSizeProblem(width, height));
            mode.Width = static_cast<int>(width);
            mode.Height = static_cast<int>(height);
            // Moves the source on past the colours. `line` still refers to the mode's own line,
            // which is where a wrong colour count is reported.
            ReadColours(src, mode);
            src.Check(line.Number, ColourCountProblem(mode.Colours));
            driver.Modes.push_back(std::move(mode));
            modeLines.push_back(line.Number);
        } else {
            src.Fail(line, "unknown keyword " + Quoted(key) + " (expected driver, number or mode)");
        }
    }
    if (!name.Given()) src.Fail(src.EndLine(), "the driver has no name ('driver NAME')");
    if (!number.Given()) src.Fail(src.EndLine(), "the driver has no number ('number N')");
    if (const auto problem = DriverProblem(driver)) {
        // A problem that belongs to no single mode carries an index outside the list and is
        // reported at the end of the source.
        const bool inMode = problem->Mode >= 0 && problem->Mode < static_cast<int>(modeLines.size());
        src.Fail(inMode ? modeLines[static_cast<std::size_t>(problem->Mode)] : src.EndLine(), problem->Message);
    }
    return EncodeDriver(driver);
}

// ----------------------------------------------------------- bitmap font

AssetBlob CompileBitmapFontSource(std::string_view text, const std::string& file) {
    // Each `char X` line is followed by exactly eight rows of cells. Characters may come in any
    // order, since the glyph's slot follows from its code, but each must be there once.
    Source src(text, file);
    CharacterSet defined;
    BitmapFont font;
    while (!src.AtEnd()) {
        const SourceLine& head = src.Take();
        if (head.Words[0] != "char") src.Fail(head, "expected 'char X', found " + Quoted(head.Words[0]));
        ExpectWords(src, head, 2, "char X");
        const int c = CharacterOf(src, head, head.Words[1]);
        defined.Define(src, head, c);
        auto& glyph = font.Glyphs[static_cast<std::size_t>(c - FirstChar)];
        for (int row = 0; row < 8; ++row) {
            // Covers only a source that ends inside a glyph. When rows are missing in the middle,
            // the next `char` line is taken as a row and fails the test of the cells below.
            if (src.AtEnd()) src.Fail(src.EndLine(), Describe(c) + " has " + std::to_string(row) + " rows, not 8");
            const SourceLine& line = src.Take();
            const std::string& cells = line.Words[0];
            if (line.Words.size() != 1 || cells.size() != 8 || cells.find_first_not_of("#.") != std::string::npos) {
                src.Fail(line, "row " + std::to_string(row + 1) + " of " + Describe(c) +
                                   ": expected 8 cells of '#' and '.'");
            }
            std::uint8_t bits = 0;
            for (int k = 0; k < 8; ++k) {
                // The leftmost cell is the highest bit: "#......#" sets 0x80 and 0x80 >> 7 = 0x01,
                // which makes 0x81.
                if (cells[static_cast<std::size_t>(k)] == '#') bits = static_cast<std::uint8_t>(bits | (0x80 >> k));
            }
            glyph[static_cast<std::size_t>(row)] = bits;
        }
    }
    defined.RequireAll(src);
    return EncodeBitmapFont(font);
}

// ----------------------------------------------------------- stroke font

namespace {

struct Point {
    // Kept wide until AddStroke has checked the point against the grid; only then is it narrowed
    // to the eight bits of a StrokeCommand.
    long X = 0, Y = 0;
    bool operator==(const Point&) const = default;
};

// Rounds to the nearest grid point; values within a hair of .5 go up, so
// that a symmetric arc stays symmetric whatever the last bit of sin/cos.
long GridRound(double v) { return static_cast<long>(std::floor(v + 0.5 + 1e-9)); }

// cos and sin of an angle in degrees, exact at the quarter turns.
std::pair<double, double> CosSin(double degrees) {
    const double turns = degrees / 90.0;
    if (turns == std::floor(turns)) {
        // C++'s % keeps the sign of the left side, so 4 is added to bring the index into 0..3: -90
        // degrees is -1 turn, -1 % 4 = -1, then 3, which picks {0, -1}. The table is needed
        // because pi / 2 has no exact double, and the cosine of its nearest one is not quite 0.
        const long q = ((static_cast<long>(turns) % 4) + 4) % 4;
        static constexpr std::array<std::pair<double, double>, 4> quarter{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
        return quarter[static_cast<std::size_t>(q)];
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

// Compiles one source once, as reading uses up src_. The header must come first: AddStroke checks
// every point against the cell height that ReadHeader stores. The line of each character is kept
// in defined_ so that problems found in the finished font can be traced back to it.
class StrokeFontCompiler {
public:
    StrokeFontCompiler(std::string_view text, const std::string& file) : src_(text, file) {}

    AssetBlob Compile() {
        ReadHeader();
        while (!src_.AtEnd()) ReadGlyph();
        // Comes before the check of the whole font, so that LineOf has a real line for every
        // character that check may name.
        defined_.RequireAll(src_);
        if (const auto problem = StrokeFontProblem(font_)) {
            src_.Fail(problem->Character >= 0 ? defined_.LineOf(problem->Character) : src_.EndLine(), problem->Message);
        }
        return EncodeStrokeFont(font_);
    }

private:
    void ReadHeader() {
        Once name("the font's name"), number("the font number"), cell("the cell height"), cap("the cap height"),
            baseline("the baseline");
        // Held back until the header is complete, because CellProblem judges the three together
        // and the keywords may come in any order. They go into the font only after that check.
        long cellHeight = 0, capHeight = 0, baselineRow = 0;
        // The header ends at the first `char` line, which is left for ReadGlyph.
        while (!src_.AtEnd() && src_.Peek().Words[0] != "char") {
            const SourceLine& line = src_.Take();
            const std::string& key = line.Words[0];
            if (key == "font") {
                font_.Name = name.TakeName(src_, line, "font NAME");
            } else if (key == "number") {
                const long value = number.TakeNumber(src_, line, "number N", "a font number");
                src_.Check(line.Number, FontNumberProblem(value));
                font_.Number = static_cast<int>(value);
            } else if (key == "cell-height") {
                cellHeight = cell.TakeNumber(src_, line, "cell-height N", "a cell height");
            } else if (key == "cap-height") {
                capHeight = cap.TakeNumber(src_, line, "cap-height N", "a cap height");
            } else if (key == "baseline") {
                baselineRow = baseline.TakeNumber(src_, line, "baseline N", "a baseline");
            } else {
                src_.Fail(line, "unknown keyword " + Quoted(key) +
                                    " (expected font, number, cell-height, cap-height, baseline or char)");
            }
        }
        // The first `char` line, or the last line of the source when there is none: the point by
        // which the header had to be complete.
        const int at = src_.NextLine();
        if (!name.Given()) src_.Fail(at, "the font has no name ('font NAME') before its first character");
        if (!number.Given() || !cell.Given() || !cap.Given() || !baseline.Given()) {
            src_.Fail(at, "the font needs number, cell-height, cap-height and baseline before its first character");
        }
        src_.Check(at, CellProblem(cellHeight, capHeight, baselineRow));
        font_.CellHeight = static_cast<int>(cellHeight);
        font_.CapHeight = static_cast<int>(capHeight);
        font_.Baseline = static_cast<int>(baselineRow);
    }

    void ReadGlyph() {
        const SourceLine& head = src_.Take();
        if (head.Words[0] != "char") src_.Fail(head, "expected 'char X ADVANCE', found " + Quoted(head.Words[0]));
        ExpectWords(src_, head, 3, "char X ADVANCE");
        const int c = CharacterOf(src_, head, head.Words[1]);
        defined_.Define(src_, head, c);
        StrokeGlyph& glyph = font_.Glyphs[static_cast<std::size_t>(c - FirstChar)];
        const long advance = WholeNumber(src_, head, head.Words[2], "an advance");
        src_.Check(head.Number, AdvanceProblem(advance));
        glyph.Advance = static_cast<std::uint8_t>(advance);
        // Everything up to the next `char` line is a stroke of this character, so a header keyword
        // out of place is read as points and refused. With no such lines the glyph has an advance
        // and no strokes.
        while (!src_.AtEnd() && src_.Peek().Words[0] != "char") {
            const SourceLine& line = src_.Take();
            AddStroke(line, glyph, ReadStroke(line));
        }
    }

    Point ReadPoint(const SourceLine& line, const std::string& word) const {
        // Splits at the first comma, so in "1,2,3" the second part is "2,3", which is no whole
        // number and fails.
        const auto comma = word.find(',');
        const auto x = comma == std::string::npos ? std::nullopt : ParseInteger(word.substr(0, comma));
        const auto y = comma == std::string::npos ? std::nullopt : ParseInteger(word.substr(comma + 1));
        if (!x || !y) src_.Fail(line, "expected a point 'x,y', found " + Quoted(word));
        return {*x, *y};
    }

    // Unlike the points of a polyline, these may be fractions: a centre such as 3.5,4 lies between
    // grid points, and only the points computed from it are rounded.
    std::pair<double, double> ReadPair(const SourceLine& line, const std::string& word) const {
        const auto comma = word.find(',');
        const auto a = comma == std::string::npos ? std::nullopt : ParseNumber(word.substr(0, comma));
        const auto b = comma == std::string::npos ? std::nullopt : ParseNumber(word.substr(comma + 1));
        if (!a || !b) src_.Fail(line, "expected a pair 'a,b', found " + Quoted(word));
        return {*a, *b};
    }

    double ReadAngle(const SourceLine& line, const std::string& word) const {
        const auto value = ParseNumber(word);
        if (!value || *value < -720 || *value > 720) src_.Fail(line, "expected an angle in degrees, found " + Quoted(word));
        return *value;
    }

    // A stroke line is a polyline "x,y x,y ...", or
    //   arc CX,CY RX,RY FROM TO [SEGMENTS]    degrees, 0 to the right, 90 up
    //   circle CX,CY RX,RY [SEGMENTS]
    std::vector<Point> ReadStroke(const SourceLine& line) const {
        // The result has at least one point, which AddStroke relies on when it takes the front: a
        // source line has at least one word, and an arc puts in its starting point whatever
        // follows.
        const auto& w = line.Words;
        if (w[0] == "arc" || w[0] == "circle") {
            const bool circle = w[0] == "circle";
            // The number of required words, keyword included, which is also the index of the
            // optional segment count: w[3] for a circle, w[5] for an arc.
            const std::size_t fixed = circle ? 3 : 5;
            if (w.size() != fixed && w.size() != fixed + 1) {
                src_.Fail(line, circle ? "expected 'circle CX,CY RX,RY [SEGMENTS]'"
                                       : "expected 'arc CX,CY RX,RY FROM TO [SEGMENTS]'");
            }
            const auto [cx, cy] = ReadPair(line, w[1]);
            const auto [rx, ry] = ReadPair(line, w[2]);
            if (rx <= 0 || ry <= 0 || rx > 127 || ry > 127) src_.Fail(line, "radii must lie in 0..127");
            // Centres far off the grid would only give points off it.
            if (std::abs(cx) > 1000 || std::abs(cy) > 1000) src_.Fail(line, "the centre lies far outside the grid");
            const double from = circle ? 0.0 : ReadAngle(line, w[3]);
            const double to = circle ? 360.0 : ReadAngle(line, w[4]);
            if (from == to) src_.Fail(line, "an arc needs two different angles");
            // About one segment per 15 degrees unless told otherwise.
            long segments = static_cast<long>(std::ceil(std::abs(to - from) / 15.0));
            if (w.size() == fixed + 1) segments = IntegerIn(src_, line, w[fixed], 1, 360, "segment count");
            std::vector<Point> points;
            for (long i = 0; i <= segments; ++i) {
                // Multiplying before dividing keeps round angles exact: step 6 of a circle's 24 is
                // 360 * 6 / 24 = 90, which CosSin answers from its table. The loop includes i ==
                // segments, so n segments give n + 1 points.
                const double a = from + (to - from) * static_cast<double>(i) / static_cast<double>(segments);
                const auto [c, s] = CosSin(a);
                // Rows grow downwards while 90 degrees points up, hence the minus: centre 4,4 with
                // radii 3,3 at 90 degrees gives 4,1.
                const Point p{GridRound(cx + rx * c), GridRound(cy - ry * s)};
                // Neighbouring steps of a small arc can round to the same grid point, which would
                // add strokes of no length. A circle of radius 0.2 around 4,4 shrinks to the
                // single point 4,4, which AddStroke draws as a dot.
                if (points.empty() || !(points.back() == p)) points.push_back(p);
            }
            return points;
        }
        std::vector<Point> points;
        for (const std::string& word : w) points.push_back(ReadPoint(line, word));
        return points;
    }

    void AddStroke(const SourceLine& line, StrokeGlyph& glyph, const std::vector<Point>& stroke) {
        // All points are checked before the first is stored, since the casts to int8_t below would
        // silently change a value that does not fit.
        for (const Point& p : stroke) src_.Check(line.Number, PointProblem(p.X, p.Y, font_.CellHeight));
        auto put = [&](bool draw, const Point& p) {
            glyph.Strokes.push_back(StrokeCommand{draw, static_cast<std::int8_t>(p.X), static_cast<std::int8_t>(p.Y)});
        };
        // The first command moves the pen without drawing. A stroke of three points so becomes one
        // move and two lines, and a dot becomes a move and a line to the same place.
        put(false, stroke.front());
        // A single point is a dot: a line of length zero.
        if (stroke.size() == 1) put(true, stroke.front());
        for (std::size_t k = 1; k < stroke.size(); ++k) put(true, stroke[k]);
        // Counts the glyph's commands so far, earlier strokes included, so the error lands on the
        // stroke that goes over the limit.
        src_.Check(line.Number, StrokeCountProblem(glyph.Strokes.size()));
    }

    Source src_;
    StrokeFont font_;
    CharacterSet defined_;
};

// Writes sixteen bytes to a row. The blob needs at least one byte, as C++ has no arrays of length
// zero. "0xFF," and its terminating null take six of the eight characters in hex.
void WriteArray(std::ostringstream& out, const char* name, const AssetBlob& blob) {
    out << "constexpr std::uint8_t " << name << "[" << blob.size() << "] = {";
    for (std::size_t k = 0; k < blob.size(); ++k) {
        out << (k % 16 == 0 ? "\n    " : " ");
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", blob[k]);
        out << hex;
    }
    out << "\n};\n\n";
}

// A text as a C++ literal: a pack's texts hold ' ' to '~' only.
std::string Literal(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        // Quotes and backslashes are the only characters in that range that would end or change a
        // plain literal: say "hi" is written as "say \"hi\"".
        if (c == '"' || c == '\\') literal += '\\';
        literal += c;
    }
    return literal + "\"";
}

// The parsed pack as the data of services/builtin_assets.h.
void WriteLevelPack(std::ostringstream& out, std::string_view text) {
    // Needs a text that parses into a pack, as the result is used without a test.
    const LevelPack pack = *ParseLevelPack(text).Pack;
    for (std::size_t i = 0; i < pack.Levels.size(); ++i) {
        // A level without operations gets no array, because C++ has none of length zero; the table
        // below gives it nullptr and a count of 0 instead. The names count from 1, so Levels[0]
        // uses Level1, and both loops must number them alike.
        if (pack.Levels[i].Operations.empty()) continue;
        out << "constexpr BuiltInOperation Level" << i + 1 << "[] = {\n";
        for (const LevelOperation& op : pack.Levels[i].Operations) {
            // The word is written as an enumerator, so LevelWordName has to return the exact
            // spelling used in LevelWord.
            out << "    {LevelWord::" << LevelWordName(op.Word) << ", {";
            for (std::size_t n = 0; n < op.Numbers.size(); ++n) out << (n ? ", " : "") << op.Numbers[n];
            out << "}, " << (op.Centred ? "true" : "false") << ", " << Literal(op.Text) << ", " << op.Line << "},\n";
        }
        out << "};\n\n";
    }
    // Empty levels keep their row, so that a level's index here is the same as in the pack.
    out << "constexpr BuiltInLevel Levels[] = {\n";
    for (std::size_t i = 0; i < pack.Levels.size(); ++i) {
        const Level& level = pack.Levels[i];
        if (level.Operations.empty()) {
            out << "    {nullptr, 0, " << level.Line << "},\n";
        } else {
            out << "    {Level" << i + 1 << ", " << level.Operations.size() << ", " << level.Line << "},\n";
        }
    }
    // Written last, since it refers to the Levels table and C++ needs that declared first.
    out << "};\n\nconstexpr BuiltInPackData LevelPackData = {" << Literal(pack.Name) << ", " << Literal(pack.Sha256)
        << ", Levels, " << pack.Levels.size() << "};\n\n";
}

}  // namespace

AssetBlob CompileStrokeFontSource(std::string_view text, const std::string& file) {
    return StrokeFontCompiler(text, file).Compile();
}

// Reports every error of the pack at once, where the compilers above throw at their first. An
// empty result means that the parser had nothing to report.
std::vector<SourceError> LevelPackSourceErrors(std::string_view text, const std::string& file) {
    std::vector<SourceError> errors;
    for (const LevelPackError& error : ParseLevelPack(text).Errors) {
        errors.push_back({file, error.Line, error.Message, error.Column});
    }
    return errors;
}

// The level pack goes in twice, as its raw text and as parsed tables, both made from the same
// argument so that they agree. It must be a pack that parses, which WriteLevelPack relies on.
std::string GeneratedAssetsFile(const AssetBlob& driver, const AssetBlob& bitmapFont, const AssetBlob& sans,
                                const AssetBlob& litt, std::string_view levelPack) {
    std::ostringstream out;
    out << "// Generated by assetc from the sources in assets/. Edit those, not this.\n"
           "#include \"services/builtin_assets.h\"\n\nnamespace {\n\n";
    WriteArray(out, "CgaDriverBlob", driver);
    WriteArray(out, "BitmapFontBlob", bitmapFont);
    WriteArray(out, "SansFontBlob", sans);
    WriteArray(out, "LittFontBlob", litt);
    // The pack as bytes, not as a string literal: it may hold anything a
    // text file holds.
    WriteArray(out, "LevelPackText", AssetBlob(levelPack.begin(), levelPack.end()));
    WriteLevelPack(out, levelPack);
    // The accessors come after the unnamed namespace that holds the arrays, so they are the only
    // way in from other files. WriteArray adds no terminating null, which is why sizeof
    // LevelPackText is exactly the length of the text.
    out << "}  // namespace\n\n"
           "std::span<const std::uint8_t> BuiltInCgaDriver() { return CgaDriverBlob; }\n"
           "std::span<const std::uint8_t> BuiltInBitmapFontData() { return BitmapFontBlob; }\n"
           "std::span<const std::uint8_t> BuiltInSansFont() { return SansFontBlob; }\n"
           "std::span<const std::uint8_t> BuiltInLittFont() { return LittFontBlob; }\n"
           "std::string_view BuiltInLevelPackText() {\n"
           "    return {reinterpret_cast<const char*>(LevelPackText), sizeof LevelPackText};\n"
           "}\n"
           "const BuiltInPackData& BuiltInLevelPackData() { return LevelPackData; }\n";
    return out.str();
}
