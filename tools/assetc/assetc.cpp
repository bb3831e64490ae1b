// assetc: turns the readable asset sources into checked blobs compiled into
// the program.
//
//   assetc OUT.cpp DRIVER.txt FONT-8x8.txt SANS.txt LITT.txt
//
// A mistake in a source stops the build with "file:line: error: ..." and
// exit status 1; the output file is then not written.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "services/assets/asset_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using asset_format::AssetKind;

constexpr int FirstChar = 32;
constexpr int LastChar = 126;
constexpr int CharCount = LastChar - FirstChar + 1;

struct SourceError {
    std::string File;
    int Line = 0;
    std::string Message;
};

// One meaningful line of a source: blank lines and lines starting with ';'
// are dropped, the rest is split at white space.
struct SourceLine {
    int Number = 0;
    std::string Text;
    std::vector<std::string> Words;
};

class Source {
public:
    explicit Source(const std::string& path) : path_(path) {
        std::ifstream in(path);
        if (!in) throw SourceError{path, 0, "cannot open the file"};
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            std::istringstream words(text);
            SourceLine line{number, text, {}};
            for (std::string w; words >> w;) line.Words.push_back(w);
            if (line.Words.empty() || line.Words[0][0] == ';') continue;
            lines_.push_back(std::move(line));
        }
        end_line_ = number;
    }

    bool AtEnd() const { return next_ >= lines_.size(); }
    const SourceLine& Peek() const { return lines_[next_]; }
    const SourceLine& Take() { return lines_[next_++]; }
    int EndLine() const { return end_line_; }

    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw SourceError{path_, line, message};
    }
    [[noreturn]] void Fail(const SourceLine& line, const std::string& message) const {
        Fail(line.Number, message);
    }

private:
    std::string path_;
    std::vector<SourceLine> lines_;
    std::size_t next_ = 0;
    int end_line_ = 0;
};

std::optional<long> ParseInteger(std::string_view word, int base = 10) {
    if (word.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const long value = std::stol(std::string(word), &used, base);
        if (used != word.size()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<double> ParseNumber(std::string_view word) {
    if (word.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const double value = std::stod(std::string(word), &used);
        if (used != word.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

long IntegerIn(const Source& src, const SourceLine& line, const std::string& word, long low, long high,
               const char* what) {
    const auto value = ParseInteger(word);
    if (!value) src.Fail(line, std::string("expected ") + what + " (a whole number), found '" + word + "'");
    if (*value < low || *value > high) {
        src.Fail(line, std::string(what) + " " + word + " is out of range " + std::to_string(low) + ".." +
                           std::to_string(high));
    }
    return *value;
}

void ExpectWords(const Source& src, const SourceLine& line, std::size_t count, const char* form) {
    if (line.Words.size() != count) src.Fail(line, std::string("expected '") + form + "'");
}

// The character a `char` line names: the character itself, "space", or its
// decimal code when the word is longer than one character.
int CharacterOf(const Source& src, const SourceLine& line, const std::string& word) {
    if (word.size() == 1) {
        const int c = static_cast<unsigned char>(word[0]);
        if (c < FirstChar || c > LastChar) src.Fail(line, "character outside 32..126");
        return c;
    }
    if (word == "space") return ' ';
    const auto code = ParseInteger(word);
    if (!code) src.Fail(line, "expected a character, 'space' or a character code, found '" + word + "'");
    if (*code < FirstChar || *code > LastChar) src.Fail(line, "character code " + word + " is outside 32..126");
    return static_cast<int>(*code);
}

std::string Describe(int c) {
    if (c == ' ') return "space";
    return std::string("'") + static_cast<char>(c) + "' (" + std::to_string(c) + ")";
}

// Every character 32..126 defined exactly once.
class CharacterSet {
public:
    void Define(const Source& src, const SourceLine& line, int c) {
        auto& seen = lines_[static_cast<std::size_t>(c - FirstChar)];
        if (seen != 0) src.Fail(line, Describe(c) + " is already defined on line " + std::to_string(seen));
        seen = line.Number;
    }
    void RequireAll(const Source& src) const {
        for (int c = FirstChar; c <= LastChar; ++c) {
            if (lines_[static_cast<std::size_t>(c - FirstChar)] == 0) {
                src.Fail(src.EndLine(), "character " + Describe(c) + " is missing");
            }
        }
    }

private:
    std::array<int, CharCount> lines_{};
};

void PutU16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutString(Bytes& out, const Source& src, const SourceLine& line, const std::string& text) {
    if (text.empty() || text.size() > 16) src.Fail(line, "a name has 1 to 16 characters");
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// ---------------------------------------------------------------- driver

// driver NAME / number N / mode N NAME WxH, followed by one line per
// colour: INDEX NAME... RR GG BB (hex).
Bytes CompileDriver(const std::string& path) {
    Source src(path);
    std::optional<std::string> name;
    std::optional<long> number;
    struct Mode {
        std::string Name;
        long Width = 0, Height = 0;
        std::vector<std::array<std::uint8_t, 3>> Colours;
        int Line = 0;
    };
    std::vector<Mode> modes;
    int name_line = 0;

    while (!src.AtEnd()) {
        const SourceLine& line = src.Take();
        const std::string& key = line.Words[0];
        if (key == "driver") {
            ExpectWords(src, line, 2, "driver NAME");
            if (name) src.Fail(line, "the driver is named twice");
            name = line.Words[1];
            name_line = line.Number;
        } else if (key == "number") {
            ExpectWords(src, line, 2, "number N");
            if (number) src.Fail(line, "the driver number is given twice");
            number = IntegerIn(src, line, line.Words[1], 1, 10, "driver number");
        } else if (key == "mode") {
            ExpectWords(src, line, 4, "mode NUMBER NAME WIDTHxHEIGHT");
            const long index = IntegerIn(src, line, line.Words[1], 0, 7, "mode number");
            if (index != static_cast<long>(modes.size())) {
                src.Fail(line, "modes are numbered 0, 1, 2, ... in order; expected mode " +
                                   std::to_string(modes.size()));
            }
            Mode mode;
            mode.Name = line.Words[2];
            mode.Line = line.Number;
            const std::string& size = line.Words[3];
            const auto x = size.find('x');
            if (x == std::string::npos) src.Fail(line, "expected WIDTHxHEIGHT, found '" + size + "'");
            mode.Width = IntegerIn(src, line, size.substr(0, x), 1, 1024, "width");
            mode.Height = IntegerIn(src, line, size.substr(x + 1), 1, 1024, "height");
            while (!src.AtEnd() && ParseInteger(src.Peek().Words[0])) {
                const SourceLine& colour = src.Take();
                if (colour.Words.size() < 5) src.Fail(colour, "expected 'INDEX NAME RR GG BB'");
                const long at = IntegerIn(src, colour, colour.Words[0], 0, 3, "colour index");
                if (at != static_cast<long>(mode.Colours.size())) {
                    src.Fail(colour, "colours are numbered 0, 1, ... in order; expected colour " +
                                         std::to_string(mode.Colours.size()));
                }
                std::array<std::uint8_t, 3> rgb{};
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::string& hex = colour.Words[colour.Words.size() - 3 + k];
                    const auto value = hex.size() == 2 ? ParseInteger(hex, 16) : std::nullopt;
                    if (!value) src.Fail(colour, "expected a two-digit hex colour component, found '" + hex + "'");
                    rgb[k] = static_cast<std::uint8_t>(*value);
                }
                mode.Colours.push_back(rgb);
            }
            if (mode.Colours.size() != 2 && mode.Colours.size() != 4) {
                src.Fail(line, "a mode has 2 or 4 colours, this one has " + std::to_string(mode.Colours.size()));
            }
            modes.push_back(std::move(mode));
        } else {
            src.Fail(line, "unknown keyword '" + key + "' (expected driver, number or mode)");
        }
    }
    if (!name) src.Fail(src.EndLine(), "the driver has no name ('driver NAME')");
    if (!number) src.Fail(src.EndLine(), "the driver has no number ('number N')");
    if (modes.empty()) src.Fail(src.EndLine(), "the driver has no modes");

    Bytes payload;
    PutString(payload, src, SourceLine{name_line, {}, {}}, *name);
    payload.push_back(static_cast<std::uint8_t>(*number));
    payload.push_back(static_cast<std::uint8_t>(modes.size()));
    for (const Mode& mode : modes) {
        PutString(payload, src, SourceLine{mode.Line, {}, {}}, mode.Name);
        PutU16(payload, static_cast<unsigned>(mode.Width));
        PutU16(payload, static_cast<unsigned>(mode.Height));
        payload.push_back(static_cast<std::uint8_t>(mode.Colours.size()));
        for (const auto& rgb : mode.Colours) payload.insert(payload.end(), rgb.begin(), rgb.end());
    }
    return asset_format::Seal(AssetKind::Driver, payload);
}

// ----------------------------------------------------------- bitmap font

// char X, then 8 rows of 8 cells: '#' ink, '.' paper; top row first.
Bytes CompileBitmapFont(const std::string& path) {
    Source src(path);
    CharacterSet defined;
    std::array<std::array<std::uint8_t, 8>, CharCount> glyphs{};
    while (!src.AtEnd()) {
        const SourceLine& head = src.Take();
        if (head.Words[0] != "char") src.Fail(head, "expected 'char X', found '" + head.Words[0] + "'");
        ExpectWords(src, head, 2, "char X");
        const int c = CharacterOf(src, head, head.Words[1]);
        defined.Define(src, head, c);
        auto& glyph = glyphs[static_cast<std::size_t>(c - FirstChar)];
        for (int row = 0; row < 8; ++row) {
            if (src.AtEnd()) src.Fail(src.EndLine(), Describe(c) + " has " + std::to_string(row) + " rows, not 8");
            const SourceLine& line = src.Take();
            const std::string& cells = line.Words[0];
            if (line.Words.size() != 1 || cells.size() != 8 ||
                cells.find_first_not_of("#.") != std::string::npos) {
                src.Fail(line, "row " + std::to_string(row + 1) + " of " + Describe(c) +
                                   ": expected 8 cells of '#' and '.'");
            }
            std::uint8_t bits = 0;
            for (int k = 0; k < 8; ++k) {
                if (cells[static_cast<std::size_t>(k)] == '#') bits = static_cast<std::uint8_t>(bits | (0x80 >> k));
            }
            glyph[static_cast<std::size_t>(row)] = bits;
        }
    }
    defined.RequireAll(src);

    Bytes payload{FirstChar, LastChar, 8};
    for (const auto& glyph : glyphs) payload.insert(payload.end(), glyph.begin(), glyph.end());
    return asset_format::Seal(AssetKind::BitmapFont, payload);
}

// ----------------------------------------------------------- stroke font

struct Point {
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
        const long q = ((static_cast<long>(turns) % 4) + 4) % 4;
        static constexpr std::array<std::pair<double, double>, 4> quarter{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
        return quarter[static_cast<std::size_t>(q)];
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

class StrokeFontCompiler {
public:
    explicit StrokeFontCompiler(const std::string& path) : src_(path) {}

    Bytes Compile() {
        ReadHeader();
        while (!src_.AtEnd()) ReadGlyph();
        defined_.RequireAll(src_);
        return Assemble();
    }

private:
    struct Glyph {
        long Advance = 0;
        std::vector<std::array<std::uint8_t, 3>> Commands;
    };

    void ReadHeader() {
        std::optional<long> number, cell, cap, baseline;
        while (!src_.AtEnd() && src_.Peek().Words[0] != "char") {
            const SourceLine& line = src_.Take();
            const std::string& key = line.Words[0];
            if (key == "font") {
                ExpectWords(src_, line, 2, "font NAME");
                name_ = line.Words[1];
                name_line_ = line.Number;
            } else if (key == "number") {
                ExpectWords(src_, line, 2, "number N");
                number = IntegerIn(src_, line, line.Words[1], 1, 4, "font number");
            } else if (key == "cell-height") {
                ExpectWords(src_, line, 2, "cell-height N");
                cell = IntegerIn(src_, line, line.Words[1], 1, 127, "cell height");
            } else if (key == "cap-height") {
                ExpectWords(src_, line, 2, "cap-height N");
                cap = IntegerIn(src_, line, line.Words[1], 1, 127, "cap height");
            } else if (key == "baseline") {
                ExpectWords(src_, line, 2, "baseline N");
                baseline = IntegerIn(src_, line, line.Words[1], 0, 126, "baseline");
            } else {
                src_.Fail(line, "unknown keyword '" + key +
                                    "' (expected font, number, cell-height, cap-height, baseline or char)");
            }
        }
        const int at = src_.AtEnd() ? src_.EndLine() : src_.Peek().Number;
        if (name_.empty()) src_.Fail(at, "the font has no name ('font NAME') before its first character");
        if (!number || !cell || !cap || !baseline) {
            src_.Fail(at, "the font needs number, cell-height, cap-height and baseline before its first character");
        }
        if (*cap > *cell || *baseline >= *cell) src_.Fail(at, "cap height and baseline must lie within the cell");
        number_ = *number;
        cell_height_ = *cell;
        cap_height_ = *cap;
        baseline_ = *baseline;
    }

    void ReadGlyph() {
        const SourceLine& head = src_.Take();
        if (head.Words[0] != "char") src_.Fail(head, "expected 'char X ADVANCE', found '" + head.Words[0] + "'");
        ExpectWords(src_, head, 3, "char X ADVANCE");
        const int c = CharacterOf(src_, head, head.Words[1]);
        defined_.Define(src_, head, c);
        Glyph& glyph = glyphs_[static_cast<std::size_t>(c - FirstChar)];
        glyph.Advance = IntegerIn(src_, head, head.Words[2], 1, 127, "advance");
        while (!src_.AtEnd() && src_.Peek().Words[0] != "char") {
            const SourceLine& line = src_.Take();
            const std::vector<Point> stroke = ReadStroke(line);
            AddStroke(line, glyph, stroke);
        }
    }

    Point ReadPoint(const SourceLine& line, const std::string& word) const {
        const auto comma = word.find(',');
        const auto x = comma == std::string::npos ? std::nullopt : ParseInteger(word.substr(0, comma));
        const auto y = comma == std::string::npos ? std::nullopt : ParseInteger(word.substr(comma + 1));
        if (!x || !y) src_.Fail(line, "expected a point 'x,y', found '" + word + "'");
        return {*x, *y};
    }

    std::pair<double, double> ReadPair(const SourceLine& line, const std::string& word) const {
        const auto comma = word.find(',');
        const auto a = comma == std::string::npos ? std::nullopt : ParseNumber(word.substr(0, comma));
        const auto b = comma == std::string::npos ? std::nullopt : ParseNumber(word.substr(comma + 1));
        if (!a || !b) src_.Fail(line, "expected a pair 'a,b', found '" + word + "'");
        return {*a, *b};
    }

    double ReadAngle(const SourceLine& line, const std::string& word) const {
        const auto value = ParseNumber(word);
        if (!value || *value < -720 || *value > 720) src_.Fail(line, "expected an angle in degrees, found '" + word + "'");
        return *value;
    }

    // A stroke line is a polyline "x,y x,y ...", or
    //   arc CX,CY RX,RY FROM TO [SEGMENTS]    degrees, 0 to the right, 90 up
    //   circle CX,CY RX,RY [SEGMENTS]
    std::vector<Point> ReadStroke(const SourceLine& line) const {
        const auto& w = line.Words;
        if (w[0] == "arc" || w[0] == "circle") {
            const bool circle = w[0] == "circle";
            const std::size_t fixed = circle ? 3 : 5;
            if (w.size() != fixed && w.size() != fixed + 1) {
                src_.Fail(line, circle ? "expected 'circle CX,CY RX,RY [SEGMENTS]'"
                                       : "expected 'arc CX,CY RX,RY FROM TO [SEGMENTS]'");
            }
            const auto [cx, cy] = ReadPair(line, w[1]);
            const auto [rx, ry] = ReadPair(line, w[2]);
            if (rx <= 0 || ry <= 0 || rx > 127 || ry > 127) src_.Fail(line, "radii must lie in 0..127");
            const double from = circle ? 0.0 : ReadAngle(line, w[3]);
            const double to = circle ? 360.0 : ReadAngle(line, w[4]);
            if (from == to) src_.Fail(line, "an arc needs two different angles");
            // About one segment per 15 degrees unless told otherwise.
            long segments = static_cast<long>(std::ceil(std::abs(to - from) / 15.0));
            if (w.size() == fixed + 1) segments = IntegerIn(src_, line, w[fixed], 1, 360, "segment count");
            std::vector<Point> points;
            for (long i = 0; i <= segments; ++i) {
                const double a = from + (to - from) * static_cast<double>(i) / static_cast<double>(segments);
                const auto [c, s] = CosSin(a);
                const Point p{GridRound(cx + rx * c), GridRound(cy - ry * s)};
                if (points.empty() || !(points.back() == p)) points.push_back(p);
            }
            return points;
        }
        std::vector<Point> points;
        for (const std::string& word : w) points.push_back(ReadPoint(line, word));
        return points;
    }

    void AddStroke(const SourceLine& line, Glyph& glyph, const std::vector<Point>& stroke) {
        for (const Point& p : stroke) {
            if (p.X < 0 || p.X > 127 || p.Y < 0 || p.Y >= cell_height_) {
                src_.Fail(line, "point " + std::to_string(p.X) + "," + std::to_string(p.Y) +
                                    " lies outside the grid (x 0..127, y 0.." + std::to_string(cell_height_ - 1) +
                                    ")");
            }
        }
        auto put = [&](std::uint8_t op, const Point& p) {
            glyph.Commands.push_back({op, static_cast<std::uint8_t>(p.X), static_cast<std::uint8_t>(p.Y)});
        };
        put(asset_format::OpMove, stroke.front());
        // A single point is a dot: a line of length zero.
        if (stroke.size() == 1) put(asset_format::OpDraw, stroke.front());
        for (std::size_t k = 1; k < stroke.size(); ++k) put(asset_format::OpDraw, stroke[k]);
        if (glyph.Commands.size() > 4096) src_.Fail(line, "too many strokes in one character");
    }

    Bytes Assemble() const {
        Bytes payload;
        PutString(payload, src_, SourceLine{name_line_, {}, {}}, name_);
        payload.push_back(static_cast<std::uint8_t>(number_));
        payload.push_back(static_cast<std::uint8_t>(cell_height_));
        payload.push_back(static_cast<std::uint8_t>(cap_height_));
        payload.push_back(static_cast<std::uint8_t>(baseline_));
        payload.push_back(FirstChar);
        payload.push_back(LastChar);
        for (const Glyph& glyph : glyphs_) {
            payload.push_back(static_cast<std::uint8_t>(glyph.Advance));
            PutU16(payload, static_cast<unsigned>(glyph.Commands.size()));
            for (const auto& command : glyph.Commands) payload.insert(payload.end(), command.begin(), command.end());
        }
        return asset_format::Seal(AssetKind::StrokeFont, payload);
    }

    Source src_;
    std::string name_;
    int name_line_ = 0;
    long number_ = 0, cell_height_ = 0, cap_height_ = 0, baseline_ = 0;
    CharacterSet defined_;
    std::array<Glyph, CharCount> glyphs_{};
};

// --------------------------------------------------------------- output

void WriteArray(std::ostream& out, const char* name, const Bytes& blob) {
    out << "constexpr std::uint8_t " << name << "[" << blob.size() << "] = {";
    for (std::size_t k = 0; k < blob.size(); ++k) {
        out << (k % 16 == 0 ? "\n    " : " ");
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", blob[k]);
        out << hex;
    }
    out << "\n};\n\n";
}

void WriteOutput(const std::string& path, const Bytes& driver, const Bytes& bitmap, const Bytes& sans,
                 const Bytes& litt) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) throw SourceError{path, 0, "cannot write the output file"};
        out << "// Generated by assetc from the sources in assets/. Edit those, not this.\n"
               "#include \"services/builtin_assets.h\"\n\nnamespace {\n\n";
        WriteArray(out, "CgaDriverBlob", driver);
        WriteArray(out, "BitmapFontBlob", bitmap);
        WriteArray(out, "SansFontBlob", sans);
        WriteArray(out, "LittFontBlob", litt);
        out << "}  // namespace\n\n"
               "std::span<const std::uint8_t> BuiltInCgaDriver() { return CgaDriverBlob; }\n"
               "std::span<const std::uint8_t> BuiltInBitmapFontData() { return BitmapFontBlob; }\n"
               "std::span<const std::uint8_t> BuiltInSansFont() { return SansFontBlob; }\n"
               "std::span<const std::uint8_t> BuiltInLittFont() { return LittFontBlob; }\n";
        if (!out) throw SourceError{path, 0, "cannot write the output file"};
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw SourceError{path, 0, "cannot write the output file: " + error.message()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: assetc OUT.cpp DRIVER.txt FONT-8x8.txt SANS.txt LITT.txt\n";
        return 2;
    }
    try {
        const Bytes driver = CompileDriver(argv[2]);
        const Bytes bitmap = CompileBitmapFont(argv[3]);
        const Bytes sans = StrokeFontCompiler(argv[4]).Compile();
        const Bytes litt = StrokeFontCompiler(argv[5]).Compile();
        WriteOutput(argv[1], driver, bitmap, sans, litt);
    } catch (const SourceError& e) {
        std::cerr << e.File;
        if (e.Line > 0) std::cerr << ":" << e.Line;
        std::cerr << ": error: " << e.Message << "\n";
        return 1;
    }
    return 0;
}
