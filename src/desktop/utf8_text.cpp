/*
 * Checks bytes for strict UTF-8 and text for blankness. Both checks walk their input through one
 * shared decoder, which moves the caller's index past each code point it accepts, so their loops
 * carry no step of their own and end at the first sequence that does not decode.
 */
#include "desktop/utf8_text.h"

#include <optional>

namespace velmora {

namespace {

// Decodes the code point at `bytes[index]`, advancing `index`; none for an invalid sequence.
std::optional<char32_t> decode_next(std::span<std::uint8_t const> bytes, std::size_t& index)
{
    std::uint8_t lead = bytes[index];
    std::size_t length;
    char32_t point;
    char32_t minimum;
    if (lead < 0x80) {
        ++index;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2, point = lead & 0x1f, minimum = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, point = lead & 0x0f, minimum = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // The callers keep index below the size, so this subtraction cannot wrap, and the continuation
    // reads below stay in bounds.
    if (bytes.size() - index < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        std::uint8_t next = bytes[index + i];
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        point = (point << 6) | (next & 0x3f);
    }
    // The minimum for the length catches overlong forms: C0 AF decodes to 0x2F, which is below
    // 0x80 and so is refused.
    if (point < minimum || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
        return std::nullopt;
    index += length;
    return point;
}

bool is_white_space(char32_t point)
{
    switch (point) {
    case 0x09:
    case 0x0a:
    case 0x0b:
    case 0x0c:
    case 0x0d:
    case 0x20:
    case 0x85:
    case 0xa0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202f:
    case 0x205f:
    case 0x3000:
        return true;
    default:
        return point >= 0x2000 && point <= 0x200a;
    }
}

} // namespace

bool is_valid_utf8(std::span<std::uint8_t const> bytes)
{
    for (std::size_t index = 0; index < bytes.size();) {
        if (!decode_next(bytes, index))
            return false;
    }
    return true;
}

bool is_blank(std::string_view text)
{
    std::span<std::uint8_t const> bytes(reinterpret_cast<std::uint8_t const*>(text.data()), text.size());
    // Empty text never enters the loop and counts as blank.
    for (std::size_t index = 0; index < bytes.size();) {
        auto point = decode_next(bytes, index);
        if (!point || !is_white_space(*point))
            return false;
    }
    return true;
}

} // namespace velmora
