/*
 * Builds a mipmap chain by halving a picture again and again until it is 1x1. For each halving,
 * the two source texels and the blend weight are worked out once per column and once per row, then
 * every channel is blended across and down. Coded colour passes through a decode table before
 * blending and a threshold search after it, both filled on first use and shared by later calls.
 */
#include "platform/render/MipLevels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rl {
namespace {

float SrgbDecode(float coded) { return coded <= 0.04045f ? coded / 12.92f : std::pow((coded + 0.055f) / 1.055f, 2.4f); }

const std::array<float, 256>& SrgbToLinear() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[size_t(i)] = SrgbDecode(float(i) / 255.f);
        return t;
    }();
    return table;
}

// The coded byte nearest to a linear value, found among the light values halfway between
// neighbouring codes (the curve rises, so the count of those at or below it is the code).
std::uint8_t LinearToSrgb(float linear) {
    static const std::array<float, 255> halfway = [] {
        std::array<float, 255> t{};
        for (int i = 0; i < 255; ++i) t[size_t(i)] = SrgbDecode((float(i) + 0.5f) / 255.f);
        return t;
    }();
    // With 255 thresholds the count runs from 0 to 255, so out-of-range light needs no clamp: 0
    // lies below the first threshold, 1 above the last.
    return std::uint8_t(std::upper_bound(halfway.begin(), halfway.end(), linear) - halfway.begin());
}

// Where a destination texel's centre falls between two source texels, along one axis.
struct Tap {
    int first = 0;
    int second = 0;
    float weight = 0.f;  // of the second
};

std::vector<Tap> Taps(int source, int destination) {
    std::vector<Tap> taps(static_cast<size_t>(destination));
    const float scale = float(source) / float(destination);
    for (int i = 0; i < destination; ++i) {
        // Texel centres sit at half steps. Going from 4 to 2, the first t is 0.5 * 2 - 0.5 = 0.5,
        // an even mix of texels 0 and 1; going from 3 to 1, t is 1, the middle texel alone.
        const float t = (float(i) + 0.5f) * scale - 0.5f;
        const float base = std::floor(t);
        Tap& tap = taps[size_t(i)];
        tap.first = std::clamp(int(base), 0, source - 1);
        // A source one texel wide has no neighbour, so both taps land on texel 0.
        tap.second = std::clamp(int(base) + 1, 0, source - 1);
        tap.weight = t - base;
    }
    return taps;
}

}  // namespace

// The level must be at least 1x1 with four bytes per texel; MakeMipLevels returns before calling
// this for an empty picture.
Image HalveImage(const Image& level, bool srgb) {
    Image out;
    out.width = std::max(1, level.width / 2);
    out.height = std::max(1, level.height / 2);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    const std::vector<Tap> across = Taps(level.width, out.width);
    const std::vector<Tap> down = Taps(level.height, out.height);
    const std::array<float, 256>& decode = SrgbToLinear();
    auto value = [&](int x, int y, int channel) {
        const std::uint8_t v = level.rgba[(size_t(y) * size_t(level.width) + size_t(x)) * 4 + size_t(channel)];
        // Blending decoded light makes an even mix of black and white come out as byte 188 rather
        // than 128.
        return srgb && channel < 3 ? decode[v] : float(v) / 255.f;
    };
    for (int y = 0; y < out.height; ++y) {
        const Tap& ty = down[size_t(y)];
        for (int x = 0; x < out.width; ++x) {
            const Tap& tx = across[size_t(x)];
            std::uint8_t* pixel = &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
            for (int c = 0; c < 4; ++c) {
                const float top = value(tx.first, ty.first, c) * (1.f - tx.weight) + value(tx.second, ty.first, c) * tx.weight;
                const float bottom =
                    value(tx.first, ty.second, c) * (1.f - tx.weight) + value(tx.second, ty.second, c) * tx.weight;
                const float v = top * (1.f - ty.weight) + bottom * ty.weight;
                pixel[c] = srgb && c < 3 ? LinearToSrgb(v) : std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
            }
        }
    }
    return out;
}

std::vector<Image> MakeMipLevels(const Image& top, bool srgb) {
    // Each side halves on its own and stops at 1, so 5x3 gives 2x1 and then 1x1.
    std::vector<Image> levels;
    if (top.empty() || (top.width == 1 && top.height == 1)) return levels;
    // Each level is made whole from the one above before it joins the list.
    levels.push_back(HalveImage(top, srgb));
    while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(HalveImage(levels.back(), srgb));
    return levels;
}

}  // namespace rl
