// Parsers of the built-in asset blobs (layout in asset_format.h).
// They trust nothing: every read is bounds-checked, every value range-checked,
// and a blob must be used up exactly. Anything else gives nullopt.

#include "services/assets/assets.h"

#include "services/assets/asset_format.h"

namespace {

using asset_format::AssetKind;

constexpr std::size_t MaxNameLength = 16;

// Reads little-endian fields from a span. A read past the end sets the
// failed flag and yields zeros, so a parser can check once per record.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t U8() {
        if (failed_ || pos_ >= bytes_.size()) {
            failed_ = true;
            return 0;
        }
        return bytes_[pos_++];
    }
    std::uint16_t U16() {
        const std::uint16_t low = U8();
        const std::uint16_t high = U8();
        return static_cast<std::uint16_t>(low | (high << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        const std::uint32_t high = U16();
        return low | (high << 16);
    }
    // A length byte and that many printable characters.
    std::optional<std::string> Name() {
        const std::size_t length = U8();
        if (failed_ || length == 0 || length > MaxNameLength || length > Remaining()) return std::nullopt;
        std::string name;
        for (std::size_t k = 0; k < length; ++k) {
            const std::uint8_t c = U8();
            if (c < 0x21 || c > 0x7E) return std::nullopt;
            name.push_back(static_cast<char>(c));
        }
        return name;
    }

    std::size_t Remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
    bool Failed() const { return failed_; }
    // Read without error and nothing left over.
    bool Finished() const { return !failed_ && pos_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// The payload of a blob of the given kind, once magic, kind, version,
// size and checksum have all been found right.
std::optional<std::span<const std::uint8_t>> OpenContainer(std::span<const std::uint8_t> blob, AssetKind kind) {
    constexpr std::size_t overhead = asset_format::HeaderSize + asset_format::TrailerSize;
    if (blob.size() < overhead) return std::nullopt;
    ByteReader header(blob.first(asset_format::HeaderSize));
    for (const std::uint8_t m : asset_format::Magic) {
        if (header.U8() != m) return std::nullopt;
    }
    if (header.U8() != static_cast<std::uint8_t>(kind)) return std::nullopt;
    if (header.U8() != asset_format::VersionOf(kind)) return std::nullopt;
    if (header.U16() != 0) return std::nullopt;
    const std::uint32_t payload_size = header.U32();
    if (!header.Finished() || payload_size != blob.size() - overhead) return std::nullopt;

    const std::size_t sealed = asset_format::HeaderSize + payload_size;
    ByteReader trailer(blob.subspan(sealed));
    const std::uint32_t stored_crc = trailer.U32();
    if (!trailer.Finished() || stored_crc != Crc32(blob.first(sealed))) return std::nullopt;
    return blob.subspan(asset_format::HeaderSize, payload_size);
}

}  // namespace

std::optional<DriverDescription> ParseDriver(std::span<const std::uint8_t> data) {
    const auto payload = OpenContainer(data, AssetKind::Driver);
    if (!payload) return std::nullopt;
    ByteReader in(*payload);
    DriverDescription driver;
    auto name = in.Name();
    if (!name) return std::nullopt;
    driver.Name = std::move(*name);
    driver.Number = in.U8();
    const int modes = in.U8();
    if (in.Failed() || driver.Number < 1 || driver.Number > 10 || modes < 1 || modes > 8) return std::nullopt;
    for (int m = 0; m < modes; ++m) {
        DriverMode mode;
        auto mode_name = in.Name();
        if (!mode_name) return std::nullopt;
        mode.Name = std::move(*mode_name);
        mode.Width = in.U16();
        mode.Height = in.U16();
        mode.Colours = in.U8();
        if (in.Failed() || mode.Width < 1 || mode.Width > 1024 || mode.Height < 1 || mode.Height > 1024 ||
            (mode.Colours != 2 && mode.Colours != 4)) {
            return std::nullopt;
        }
        for (int c = 0; c < mode.Colours; ++c) {
            auto& rgb = mode.Palette[static_cast<std::size_t>(c)];
            rgb.R = in.U8();
            rgb.G = in.U8();
            rgb.B = in.U8();
        }
        if (in.Failed()) return std::nullopt;
        driver.Modes.push_back(std::move(mode));
    }
    if (!in.Finished()) return std::nullopt;
    return driver;
}

std::optional<BitmapFont> ParseBitmapFont(std::span<const std::uint8_t> data) {
    const auto payload = OpenContainer(data, AssetKind::BitmapFont);
    if (!payload) return std::nullopt;
    ByteReader in(*payload);
    if (in.U8() != BitmapFont::First || in.U8() != BitmapFont::Last || in.U8() != 8) return std::nullopt;
    BitmapFont font;
    for (auto& glyph : font.Glyphs) {
        for (auto& row : glyph) row = in.U8();
    }
    if (!in.Finished()) return std::nullopt;
    return font;
}

std::optional<StrokeFont> ParseStrokeFont(std::span<const std::uint8_t> data) {
    const auto payload = OpenContainer(data, AssetKind::StrokeFont);
    if (!payload) return std::nullopt;
    ByteReader in(*payload);
    StrokeFont font;
    auto name = in.Name();
    if (!name) return std::nullopt;
    font.Name = std::move(*name);
    font.Number = in.U8();
    font.CellHeight = in.U8();
    font.CapHeight = in.U8();
    font.Baseline = in.U8();
    const int first = in.U8();
    const int last = in.U8();
    // Font 0 is the built-in bitmap font; the library keeps fonts 1..4.
    if (in.Failed() || font.Number < 1 || font.Number > 4 || font.CellHeight < 1 || font.CellHeight > 127 ||
        font.CapHeight < 1 || font.CapHeight > font.CellHeight || font.Baseline >= font.CellHeight ||
        first != BitmapFont::First || last != BitmapFont::Last) {
        return std::nullopt;
    }
    for (StrokeGlyph& glyph : font.Glyphs) {
        glyph.Advance = in.U8();
        const std::size_t count = in.U16();
        // Three bytes per command: refuse a count the data cannot hold
        // before reserving room for it.
        if (in.Failed() || glyph.Advance > 127 || count > in.Remaining() / 3) return std::nullopt;
        glyph.Strokes.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t op = in.U8();
            const int x = in.U8();
            const int y = in.U8();
            if (op != asset_format::OpMove && op != asset_format::OpDraw) return std::nullopt;
            // A stroke begins with a move: no line from nowhere.
            if (k == 0 && op != asset_format::OpMove) return std::nullopt;
            if (x > 127 || y >= font.CellHeight) return std::nullopt;
            glyph.Strokes.push_back(
                StrokeCommand{op == asset_format::OpDraw, static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)});
        }
    }
    if (!in.Finished()) return std::nullopt;
    return font;
}

const std::array<std::uint8_t, 8>& BitmapFont::Glyph(unsigned char c) const {
    static constexpr std::array<std::uint8_t, 8> blank{};
    if (c < First || c > Last) return blank;
    return Glyphs[static_cast<std::size_t>(c - First)];
}

const StrokeGlyph& StrokeFont::Glyph(unsigned char c) const {
    if (c < BitmapFont::First || c > BitmapFont::Last) return Glyphs[0];
    return Glyphs[static_cast<std::size_t>(c - BitmapFont::First)];
}
