// SPDX-License-Identifier: MIT
#include "hosts/common/png.h"

#include <array>
#include <string_view>

#include "cli/output_file.h"
#include "services/assets/crc32.h"

namespace {

// Builds a PNG in memory as a signature and three chunks, then hands the bytes to the file writer.
// EncodePng lays out the header and the filtered rows, StoredZlib wraps the rows as a zlib stream,
// and PutChunk frames each part with length and checksum. PNG's own numbers and the zlib checksum
// are big-endian; the lengths inside deflate blocks are little-endian.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The checksum covers type and data but not the length, so those two are joined in `body` first.
// `type` must have four characters.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc32(body));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t offset = 0;
    // The body runs at least once, so empty input still gets its final block.
    do {
        // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465.
        const std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(length));
        z.push_back(static_cast<std::uint8_t>(length >> 8));
        // The length is repeated inverted, as deflate requires: length 5 is written 05 00 FA FF.
        z.push_back(static_cast<std::uint8_t>(~length));
        z.push_back(static_cast<std::uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                 raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    // Adler-32 of the uncompressed bytes; reducing at every step keeps both sums within 32 bits.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, (b << 16) | a);
    return z;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbPicture& picture) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(picture.Width));
    PutBig32(header, static_cast<std::uint32_t>(picture.Height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    PutChunk(out, "IHDR", header);

    std::vector<std::uint8_t> raw;
    const std::size_t stride = static_cast<std::size_t>(picture.Width) * 3;
    raw.reserve((stride + 1) * static_cast<std::size_t>(picture.Height));
    for (int y = 0; y < picture.Height; ++y) {
        // Each row has its own filter byte, so a picture 2 pixels wide takes 7 bytes per row.
        raw.push_back(0);  // no filter
        const auto row = picture.Rgb.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    PutChunk(out, "IDAT", StoredZlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, const RgbPicture& picture) {
    const std::vector<std::uint8_t> bytes = EncodePng(picture);
    // WriteOutputFile returns a value on failure, hence the negation.
    return !WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).has_value();
}
