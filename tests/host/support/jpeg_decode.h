#pragma once

// Decodes a command's reply (a JSON string of Base64 JPEG) back into pixels, to look at a capture.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::fakes {

struct DecodedImage {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::vector<std::uint8_t> pixels; // RGB

    std::uint8_t const* at(std::uint32_t x, std::uint32_t y) const { return &pixels[(std::size_t(y) * width + x) * 3]; }
};

// An empty image when the text is not a JPEG.
DecodedImage decode_base64_jpeg_reply(std::string const& json_text);

} // namespace velmora::fakes
