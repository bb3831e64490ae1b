// SPDX-License-Identifier: MIT
#include "hosts/common/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// `a` moved towards `b` by weight/256, each 8-bit channel rounded to the
// nearest: a + ((b - a) * w + 128) / 256 rounded down, which is
// (a * (256 - w) + b * w + 128) / 256, worked for red and blue at once
// (they cannot carry into each other: 255 * 256 + 128 fits in 16 bits).
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8;
    const std::uint32_t green = (((a >> 8) & 0xFFu) * keep + ((b >> 8) & 0xFFu) * weight + 0x80u) >> 8;
    return (redBlue & 0xFF00FFu) | (green << 8);
}

std::uint32_t Repack(std::uint32_t rgb, const ChannelShifts& shifts) {
    return (((rgb >> 16) & 0xFFu) << shifts.Red) | (((rgb >> 8) & 0xFFu) << shifts.Green) | ((rgb & 0xFFu) << shifts.Blue);
}

void FillBlack(const OutputPixels& output, const PictureRect& area) {
    for (int y = area.Y; y < area.Y + area.Height; ++y) {
        std::uint32_t* row = output.Pixels + y * output.Pitch;
        std::fill(row + area.X, row + area.X + area.Width, 0u);
    }
}

PictureRect Intersect(const PictureRect& a, const PictureRect& b) {
    const int x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    const int x1 = std::min(a.X + a.Width, b.X + b.Width), y1 = std::min(a.Y + a.Height, b.Y + b.Height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The first and one past the last tap that reads anything of [first, end).
std::pair<int, int> TapsReading(const std::vector<PictureScaler::Tap>& taps, int first, int end) {
    int from = 0;
    while (from < static_cast<int>(taps.size())) {
        const auto& tap = taps[static_cast<std::size_t>(from)];
        if (tap.First >= first || (tap.Weight != 0 && tap.Second >= first)) break;
        ++from;
    }
    int to = from;
    while (to < static_cast<int>(taps.size()) && taps[static_cast<std::size_t>(to)].First < end) ++to;
    return {from, to};
}

}  // namespace

std::vector<PictureScaler::Tap> MakeTaps(int target, int source, int prescale) {
    std::vector<PictureScaler::Tap> taps(static_cast<std::size_t>(std::max(0, target)));
    const long long prescaled = static_cast<long long>(source) * prescale;
    for (int i = 0; i < target; ++i) {
        // The centre of output pixel i in the prescaled picture, in 256ths
        // of a pixel from the centre of its first pixel, rounded to the
        // nearest. Worked in single precision as the rasteriser did, so that
        // the halves round the same way.
        const float centre = (static_cast<float>(i) + 0.5f) / static_cast<float>(target) * static_cast<float>(prescaled);
        const long long at = std::lrint(centre * 256.0f) - 128;
        PictureScaler::Tap& tap = taps[static_cast<std::size_t>(i)];
        if (at < 0) continue;  // before the first centre: the first pixel alone
        const long long near = std::min(at >> 8, prescaled - 1);
        const long long far = std::min(near + 1, prescaled - 1);
        tap.First = static_cast<std::uint16_t>(near / prescale);
        tap.Second = static_cast<std::uint16_t>(far / prescale);
        tap.Weight = tap.Second == tap.First ? 0 : static_cast<std::uint16_t>(at & 0xFF);
        if (tap.Weight == 0) tap.Second = tap.First;
    }
    return taps;
}

bool PictureScaler::Prepare(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight) {
    if (outputWidth == outputWidth_ && outputHeight == outputHeight_ && sourceWidth == sourceWidth_ &&
        sourceHeight == sourceHeight_) {
        return false;
    }
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    layout_ = LayOutPicture(outputWidth, outputHeight, sourceWidth, sourceHeight);
    columns_ = MakeTaps(layout_.Target.Width, sourceWidth, layout_.PrescaleX);
    rows_ = MakeTaps(layout_.Target.Height, sourceHeight, layout_.PrescaleY);
    for (auto& line : lines_) line.assign(static_cast<std::size_t>(std::max(0, layout_.Target.Width)), 0u);
    return true;
}

PictureRect PictureScaler::OutputOf(const PictureRect& source) const {
    const auto [x0, x1] = TapsReading(columns_, source.X, source.X + source.Width);
    const auto [y0, y1] = TapsReading(rows_, source.Y, source.Y + source.Height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {layout_.Target.X + x0, layout_.Target.Y + y0, x1 - x0, y1 - y0};
}

const std::uint32_t* PictureScaler::ScaledRow(const PicturePixels& source, int row, int x0, int x1) {
    // Rows that are blended together are neighbours, so one of each parity
    // is all that needs keeping.
    const int slot = row & 1;
    std::uint32_t* line = lines_[slot].data();
    if (lineRows_[slot] == row) return line;
    const std::uint32_t* in = source.Pixels + row * source.Pitch;
    for (int x = x0; x < x1; ++x) {
        const Tap& tap = columns_[static_cast<std::size_t>(x)];
        const std::uint32_t near = in[tap.First];
        line[x - x0] = tap.Weight == 0 ? near : Blend(near, in[tap.Second], tap.Weight);
    }
    lineRows_[slot] = row;
    return line;
}

void PictureScaler::Draw(const PicturePixels& source, const OutputPixels& output, const PictureRect& area) {
    const PictureRect target = layout_.Target;
    const PictureRect part = Intersect(area, target);
    if (part.Width == 0 || source.Width != sourceWidth_ || source.Height != sourceHeight_) return;
    // The kept rows hold the columns of one call only.
    lineRows_[0] = lineRows_[1] = -1;
    const int x0 = part.X - target.X, x1 = x0 + part.Width;
    const bool native = output.Shifts == ChannelShifts{};
    for (int y = part.Y; y < part.Y + part.Height; ++y) {
        const Tap& tap = rows_[static_cast<std::size_t>(y - target.Y)];
        const std::uint32_t* near = ScaledRow(source, tap.First, x0, x1);
        const std::uint32_t* far = tap.Weight == 0 ? nullptr : ScaledRow(source, tap.Second, x0, x1);
        std::uint32_t* out = output.Pixels + y * output.Pitch + part.X;
        if (far == nullptr && native) {
            std::memcpy(out, near, static_cast<std::size_t>(part.Width) * sizeof(std::uint32_t));
            continue;
        }
        for (int i = 0; i < part.Width; ++i) {
            const std::uint32_t rgb = far == nullptr ? near[i] : Blend(near[i], far[i], tap.Weight);
            out[i] = native ? rgb : Repack(rgb, output.Shifts);
        }
    }
}

void PictureScaler::DrawWhole(const PicturePixels& source, const OutputPixels& output) {
    const PictureRect t = layout_.Target;
    const int w = outputWidth_, h = outputHeight_;
    FillBlack(output, {0, 0, w, t.Y});
    FillBlack(output, {0, t.Y + t.Height, w, h - t.Y - t.Height});
    FillBlack(output, {0, t.Y, t.X, t.Height});
    FillBlack(output, {t.X + t.Width, t.Y, w - t.X - t.Width, t.Height});
    Draw(source, output, t);
}
