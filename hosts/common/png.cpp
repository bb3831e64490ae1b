// SPDX-License-Identifier: MIT
#include "hosts/common/png.h"

#include <zlib.h>

#include <new>
#include <string_view>

#include "cli/output_file.h"

namespace {

// Builds a PNG in memory as a signature and three chunks, then hands the bytes to the file writer.
// EncodePng lays out the header and the filtered rows, StoredZlib wraps the rows as a zlib stream,
// and PutChunk frames each part with length and checksum. PNG's own numbers and the zlib checksum
// are big-endian; the lengths inside deflate blocks are little-endian.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t body = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, static_cast<std::uint32_t>(crc32(0, out.data() + body, static_cast<uInt>(out.size() - body))));
}

// zlib at its best compression with its default window and memory: the same
// pixels give the same bytes, so that the icons of a release are reproducible.
std::vector<std::uint8_t> Deflated(const std::vector<std::uint8_t>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(size);
    // With a buffer of compressBound's size, only memory can run out.
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::bad_alloc();
    }
    z.resize(size);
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

    // No filter: the game's pictures are a few flat colours, which deflate
    // finds as repeats as they are.
    std::vector<std::uint8_t> raw;
    const std::size_t stride = static_cast<std::size_t>(picture.Width) * 3;
    raw.reserve((stride + 1) * static_cast<std::size_t>(picture.Height));
    for (int y = 0; y < picture.Height; ++y) {
        raw.push_back(0);
        const auto row = picture.Rgb.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    PutChunk(out, "IDAT", Deflated(raw));
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, const RgbPicture& picture) {
    const std::vector<std::uint8_t> bytes = EncodePng(picture);
    // WriteOutputFile returns a value on failure, hence the negation.
    return !WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).has_value();
}
