// SPDX-License-Identifier: MIT
// Parsers of the built-in asset blobs (layout in asset_format.h), and the
// encoders that write them. The parsers trust nothing: every read is
// bounds-checked, a blob must be used up exactly, and what it holds must
// keep the rules of asset_rules.h. Anything else gives nullopt.

#include "services/assets/assets.h"

#include "services/assets/asset_format.h"
#include "services/assets/asset_rules.h"

namespace {

using asset_format::AssetKind;

// Reads little-endian fields from a span. A read past the end sets the
// failed flag and yields zeros, so a parser can check once per record.
class ByteReader {
public:
    // Keeps a view, not a copy: the bytes must outlive the reader.
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t U8() {
        // Failure is permanent: the position stays where it was and later reads also give 0, so a
        // late check of the flag still catches an early overrun.
        if (failed_ || pos_ >= bytes_.size()) {
            failed_ = true;
            return 0;
        }
        return bytes_[pos_++];
    }
    std::uint16_t U16() {
        // The low byte comes first: 0x40, 0x01 gives 0x0140, which is 320. Two statements fix the
        // order of the reads, which two calls within one expression would not.
        const std::uint16_t low = U8();
        const std::uint16_t high = U8();
        return static_cast<std::uint16_t>(low | (high << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        // Held in 32 unsigned bits before the shift; a 16-bit value would be promoted to int, and
        // its top bit would be shifted into the sign.
        const std::uint32_t high = U16();
        return low | (high << 16);
    }
    // A length byte and that many bytes; the rules judge what they are.
    std::string String() {
        const std::size_t length = U8();
        // Checked before any character is taken: a length of 5 with 3 bytes left fails as a whole
        // and gives an empty text, not a cut one.
        if (length > Remaining()) {
            failed_ = true;
            return {};
        }
        std::string text;
        for (std::size_t k = 0; k < length; ++k) text.push_back(static_cast<char>(U8()));
        return text;
    }

    // Zero after a failure, so that a length or count compared with it cannot pass on bytes behind
    // the failed read.
    std::size_t Remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
    bool Failed() const { return failed_; }
    // Read without error and nothing left over.
    bool Finished() const { return !failed_ && pos_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Builds a payload in the byte order ByteReader expects. It cuts values to the field's width
// without reporting it (300 written as U8 becomes 44), so callers must pass values that fit.
class ByteWriter {
public:
    void U8(unsigned value) { bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF)); }
    void U16(unsigned value) {
        U8(value);
        U8(value >> 8);
    }
    void String(const std::string& text) {
        // One length byte allows at most 255 characters; the name rule, with its 16, stays well
        // below that.
        U8(static_cast<unsigned>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    std::vector<std::uint8_t> Seal(AssetKind kind) const { return asset_format::Seal(kind, bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// The payload of a blob of the given kind, once magic, kind, version,
// size and checksum have all been found right.
std::optional<std::span<const std::uint8_t>> OpenContainer(std::span<const std::uint8_t> blob, AssetKind kind) {
    constexpr std::size_t overhead = asset_format::HeaderSize + asset_format::TrailerSize;
    // Must come first: the header view below needs 12 bytes, and the later subtraction of the
    // overhead would wrap around on a shorter blob. Exactly 16 bytes is a container with an empty
    // payload.
    if (blob.size() < overhead) return std::nullopt;
    ByteReader header(blob.first(asset_format::HeaderSize));
    for (const std::uint8_t m : asset_format::Magic) {
        if (header.U8() != m) return std::nullopt;
    }
    if (header.U8() != static_cast<std::uint8_t>(kind)) return std::nullopt;
    if (header.U8() != asset_format::VersionOf(kind)) return std::nullopt;
    if (header.U16() != 0) return std::nullopt;
    const std::uint32_t payload_size = header.U32();
    // The stated size must match the real one exactly: a blob of 116 bytes has to say 100. This
    // also keeps the views taken below within the blob.
    if (!header.Finished() || payload_size != blob.size() - overhead) return std::nullopt;

    // The checksum covers the header as well as the payload, the same bytes that Seal hashes.
    const std::size_t sealed = asset_format::HeaderSize + payload_size;
    ByteReader trailer(blob.subspan(sealed));
    const std::uint32_t stored_crc = trailer.U32();
    if (!trailer.Finished() || stored_crc != Crc32(blob.first(sealed))) return std::nullopt;
    // The result points into the caller's blob and is valid only as long as those bytes are.
    return blob.subspan(asset_format::HeaderSize, payload_size);
}

}  // namespace

std::optional<DriverDescription> ParseDriver(std::span<const std::uint8_t> data) {
    const auto payload = OpenContainer(data, AssetKind::Driver);
    if (!payload) return std::nullopt;
    ByteReader in(*payload);
    DriverDescription driver;
    driver.Name = in.String();
    driver.Number = in.U8();
    const int modes = in.U8();
    // The count byte may say up to 255; stopping at a failed read avoids piling up empty modes
    // once the data has run out. The rules judge the count afterwards.
    for (int m = 0; m < modes && !in.Failed(); ++m) {
        DriverMode mode;
        mode.Name = in.String();
        mode.Width = in.U16();
        mode.Height = in.U16();
        mode.Colours = in.U8();
        // All of them are read; the rules refuse any count but 2 and 4.
        for (int c = 0; c < mode.Colours; ++c) {
            // Braces evaluate their elements from left to right, so the three bytes are taken in
            // stored order.
            Rgb rgb{in.U8(), in.U8(), in.U8()};
            // Colours beyond the fourth are read to keep the position right, but have no place in
            // the palette.
            if (c < static_cast<int>(mode.Palette.size())) mode.Palette[static_cast<std::size_t>(c)] = rgb;
        }
        driver.Modes.push_back(std::move(mode));
    }
    // Refuses missing and leftover bytes alike, and only a completely read driver gets to the
    // rules.
    if (!in.Finished() || asset_rules::DriverProblem(driver)) return std::nullopt;
    return driver;
}

std::optional<BitmapFont> ParseBitmapFont(std::span<const std::uint8_t> data) {
    const auto payload = OpenContainer(data, AssetKind::BitmapFont);
    if (!payload) return std::nullopt;
    ByteReader in(*payload);
    // The tests run from left to right, so they take the three bytes in order. A failed read gives
    // 0, which matches none of them.
    if (in.U8() != BitmapFont::First || in.U8() != BitmapFont::Last || in.U8() != 8) return std::nullopt;
    BitmapFont font;
    // 95 glyphs of 8 rows are 760 bytes, 763 with the three above. Rows missing from short data
    // become 0 here and are caught by the check after the loop.
    for (auto& glyph : font.Glyphs) {
        for (auto& row : glyph) row = in.U8();
    }
    // There is no rule to ask for this font: every pattern of bits is a valid row.
    if (!in.Finished()) return std::nullopt;
    return font;
}

std::optional<StrokeFont> ParseStrokeFont(std::span<const std::uint8_t> data) {
    const auto payload = OpenContainer(data, AssetKind::StrokeFont);
    if (!payload) return std::nullopt;
    ByteReader in(*payload);
    StrokeFont font;
    font.Name = in.String();
    font.Number = in.U8();
    font.CellHeight = in.U8();
    font.CapHeight = in.U8();
    font.Baseline = in.U8();
    // The glyph table has a fixed size, so only a font of exactly this range can fill it.
    if (in.U8() != BitmapFont::First || in.U8() != BitmapFont::Last || in.Failed()) return std::nullopt;
    for (StrokeGlyph& glyph : font.Glyphs) {
        glyph.Advance = in.U8();
        const std::size_t count = in.U16();
        // Three bytes per command: refuse a count the data cannot hold
        // before reserving room for it.
        if (in.Failed() || count > in.Remaining() / 3) return std::nullopt;
        glyph.Strokes.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t op = in.U8();
            // A coordinate byte above 127 reads as negative, off the grid.
            const auto x = static_cast<std::int8_t>(in.U8());
            const auto y = static_cast<std::int8_t>(in.U8());
            // Has to be checked here, because only a bool is kept: the rules could no longer tell
            // an op of 2 from a move.
            if (op != asset_format::OpMove && op != asset_format::OpDraw) return std::nullopt;
            glyph.Strokes.push_back(StrokeCommand{op == asset_format::OpDraw, x, y});
        }
    }
    if (!in.Finished() || asset_rules::StrokeFontProblem(font)) return std::nullopt;
    return font;
}

// Writes the fields in the order ParseDriver reads them, and does not check the rules itself. The
// driver must keep them already: the palette has four entries, and Colours decides how many are
// read.
std::vector<std::uint8_t> EncodeDriver(const DriverDescription& driver) {
    ByteWriter out;
    out.String(driver.Name);
    out.U8(static_cast<unsigned>(driver.Number));
    out.U8(static_cast<unsigned>(driver.Modes.size()));
    for (const DriverMode& mode : driver.Modes) {
        out.String(mode.Name);
        out.U16(static_cast<unsigned>(mode.Width));
        out.U16(static_cast<unsigned>(mode.Height));
        out.U8(static_cast<unsigned>(mode.Colours));
        for (int c = 0; c < mode.Colours; ++c) {
            const Rgb& rgb = mode.Palette[static_cast<std::size_t>(c)];
            out.U8(rgb.R);
            out.U8(rgb.G);
            out.U8(rgb.B);
        }
    }
    return out.Seal(AssetKind::Driver);
}

std::vector<std::uint8_t> EncodeBitmapFont(const BitmapFont& font) {
    ByteWriter out;
    out.U8(BitmapFont::First);
    out.U8(BitmapFont::Last);
    out.U8(8);
    for (const auto& glyph : font.Glyphs) {
        for (const std::uint8_t row : glyph) out.U8(row);
    }
    return out.Seal(AssetKind::BitmapFont);
}

std::vector<std::uint8_t> EncodeStrokeFont(const StrokeFont& font) {
    ByteWriter out;
    out.String(font.Name);
    out.U8(static_cast<unsigned>(font.Number));
    out.U8(static_cast<unsigned>(font.CellHeight));
    out.U8(static_cast<unsigned>(font.CapHeight));
    out.U8(static_cast<unsigned>(font.Baseline));
    out.U8(BitmapFont::First);
    out.U8(BitmapFont::Last);
    for (const StrokeGlyph& glyph : font.Glyphs) {
        out.U8(glyph.Advance);
        // Two bytes hold the count, enough for the 4096 commands the rules allow.
        out.U16(static_cast<unsigned>(glyph.Strokes.size()));
        for (const StrokeCommand& command : glyph.Strokes) {
            out.U8(command.Draw ? asset_format::OpDraw : asset_format::OpMove);
            // The coordinate goes out as its bit pattern: 0..127 is unchanged, and -1 becomes 255,
            // which the parser's cast turns back into -1.
            out.U8(static_cast<unsigned>(static_cast<std::uint8_t>(command.X)));
            out.U8(static_cast<unsigned>(static_cast<std::uint8_t>(command.Y)));
        }
    }
    return out.Seal(AssetKind::StrokeFont);
}

const std::array<std::uint8_t, 8>& BitmapFont::Glyph(unsigned char c) const {
    // Static, so that the returned reference stays valid after the call.
    static constexpr std::array<std::uint8_t, 8> blank{};
    if (c < First || c > Last) return blank;
    // The table starts at code 32: 'A', code 65, is entry 33.
    return Glyphs[static_cast<std::size_t>(c - First)];
}

const StrokeGlyph& StrokeFont::Glyph(unsigned char c) const {
    // Entry 0 is the font's own space, so an outside character takes that glyph's advance and
    // strokes.
    if (c < BitmapFont::First || c > BitmapFont::Last) return Glyphs[0];
    return Glyphs[static_cast<std::size_t>(c - BitmapFont::First)];
}
