#include "platform/base64.h"

#include <algorithm>
#include <openssl/evp.h>

namespace velmora {

void base64_encode_into(void const* data, std::size_t size, char* out)
{
    // EVP_EncodeBlock takes an int length; whole groups of three bytes per step keep the pieces
    // joinable without padding in the middle.
    constexpr std::size_t step = std::size_t(3) << 20;
    auto const* in = static_cast<unsigned char const*>(data);
    auto* cursor = reinterpret_cast<unsigned char*>(out);
    *cursor = 0;
    while (size > 0) {
        std::size_t const piece = std::min(size, step);
        int const written = EVP_EncodeBlock(cursor, in, static_cast<int>(piece));
        cursor += written;
        in += piece;
        size -= piece;
    }
}

std::string base64_encode(void const* data, std::size_t size)
{
    std::string text(base64_length(size), '\0');
    // The string's own terminator takes the NUL written after the last character.
    base64_encode_into(data, size, text.data());
    return text;
}

std::string base64_json_string(void const* data, std::size_t size)
{
    std::string json(base64_length(size) + 2, '"');
    base64_encode_into(data, size, json.data() + 1);
    json.back() = '"'; // the encoder's closing NUL landed here
    return json;
}

} // namespace velmora
