#pragma once

// 8-bit RGB images: the triangle-filter scaler and the JPEG and PNG encoders of the screen capture.

#include <cstdint>
#include <vector>

#include "platform/result.h"

namespace velmora {

struct RgbImage {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::vector<std::uint8_t> pixels; // rows top to bottom, 3 bytes a pixel, no padding

    std::uint8_t const* at(std::uint32_t x, std::uint32_t y) const { return &pixels[(std::size_t(y) * width + x) * 3]; }
};

// Resamples with a triangle (bilinear) kernel widened by the scale factor when shrinking, so every
// source pixel contributes and thin lines do not vanish. Either size 0 gives an empty image.
RgbImage scale_triangle(RgbImage const& source, std::uint32_t width, std::uint32_t height);

Result<std::vector<std::uint8_t>> encode_jpeg(RgbImage const& image, int quality);
Result<std::vector<std::uint8_t>> encode_png(RgbImage const& image);

} // namespace velmora
