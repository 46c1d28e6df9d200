#include "platform/image.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The weights of the source pixels that make one destination pixel along one axis.
struct Taps {
    std::uint32_t first { 0 };
    std::vector<float> weights;
};

std::vector<Taps> taps_for_axis(std::uint32_t source, std::uint32_t destination)
{
    double const ratio = double(source) / double(destination);
    double const widen = std::max(ratio, 1.0);
    double const support = widen; // the triangle reaches one (widened) pixel either side
    std::vector<Taps> all(destination);
    for (std::uint32_t i = 0; i < destination; ++i) {
        double const centre = (i + 0.5) * ratio;
        auto const first = std::uint32_t(std::max(0.0, std::floor(centre - support)));
        auto const last = std::uint32_t(std::min(double(source), std::ceil(centre + support)));
        Taps& taps = all[i];
        taps.first = first;
        double total = 0;
        for (std::uint32_t j = first; j < last; ++j) {
            double const w = std::max(0.0, 1.0 - std::abs((j + 0.5 - centre) / widen));
            taps.weights.push_back(float(w));
            total += w;
        }
        if (total <= 0) {
            // Cannot happen with a support of at least one pixel, but never divide by zero.
            taps.weights.assign(1, 1.0f);
            taps.first = std::min(first, source - 1);
            continue;
        }
        for (float& w : taps.weights)
            w = float(w / total);
    }
    return all;
}

std::uint8_t to_byte(float value) { return std::uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

} // namespace

RgbImage scale_triangle(RgbImage const& source, std::uint32_t width, std::uint32_t height)
{
    RgbImage result;
    if (width == 0 || height == 0 || source.width == 0 || source.height == 0)
        return result;
    auto const across = taps_for_axis(source.width, width);
    auto const down = taps_for_axis(source.height, height);

    // Rows first into floats (width x source height), then columns into bytes.
    std::vector<float> middle(std::size_t(width) * source.height * 3);
    for (std::uint32_t y = 0; y < source.height; ++y) {
        std::uint8_t const* row = source.pixels.data() + std::size_t(y) * source.width * 3;
        float* out = middle.data() + std::size_t(y) * width * 3;
        for (std::uint32_t x = 0; x < width; ++x) {
            Taps const& taps = across[x];
            float r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < taps.weights.size(); ++k) {
                std::uint8_t const* pixel = row + (taps.first + k) * 3;
                r += pixel[0] * taps.weights[k];
                g += pixel[1] * taps.weights[k];
                b += pixel[2] * taps.weights[k];
            }
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    }

    result.width = width;
    result.height = height;
    result.pixels.resize(std::size_t(width) * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        Taps const& taps = down[y];
        std::uint8_t* out = result.pixels.data() + std::size_t(y) * width * 3;
        for (std::uint32_t x = 0; x < width * 3; ++x) {
            float value = 0;
            for (std::size_t k = 0; k < taps.weights.size(); ++k)
                value += middle[(taps.first + k) * width * 3 + x] * taps.weights[k];
            out[x] = to_byte(value);
        }
    }
    return result;
}

} // namespace velmora
