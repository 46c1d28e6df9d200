/*
 * Undoes the Base64 by hand, checks for the JPEG start marker and lets libjpeg write RGB rows into
 * one tightly packed buffer.
 */
#include "support/jpeg_decode.h"

#include <cstdio>
#include <jpeglib.h>
#include <string_view>

namespace velmora::fakes {

DecodedImage decode_base64_jpeg_reply(std::string const& json_text)
{
    DecodedImage decoded;
    if (json_text.size() < 2)
        return decoded;
    std::vector<std::uint8_t> bytes;
    std::uint32_t buffer = 0;
    int bits = 0;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (char c : std::string_view(json_text).substr(1, json_text.size() - 2)) {
        auto const at = alphabet.find(c);
        if (at == std::string_view::npos)
            break;
        // For "/9j/" the values 63 and 61 make 4093 in 12 bits; shifting right by 4 gives 0xFF.
        // Adding 35 leaves 10 bits, and the next byte is 0xD8. The cast drops bits already used.
        buffer = (buffer << 6) | std::uint32_t(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t(buffer >> bits));
        }
    }
    // Other data must stop here: libjpeg's standard error handler ends the process on a fatal
    // error.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return decoded;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return decoded;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    decoded.width = info.output_width;
    decoded.height = info.output_height;
    decoded.pixels.resize(std::size_t(decoded.width) * decoded.height * 3);
    // Each read advances output_scanline, which both picks the row and ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPLE* row = decoded.pixels.data() + std::size_t(info.output_scanline) * decoded.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

} // namespace velmora::fakes
