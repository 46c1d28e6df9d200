/*
 * Trims Unicode white space from both ends of UTF-8 text and checks whether bytes are valid UTF-8.
 * Both rest on one decoder that reports a malformed sequence as length 0: trimming stops there and
 * keeps the bytes, while validation fails.
 */
#include "desktop/text_utils.h"

#include <cstdint>

namespace velmora {

namespace {

bool is_white_space(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680)
        return true;
    if (c >= 0x2000 && c <= 0x200A)
        return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point starting at `i`; `length` 0 for a byte that starts no valid sequence.
char32_t decode_at(std::string_view text, std::size_t i, std::size_t& length)
{
    auto const byte = [&](std::size_t k) { return std::uint8_t(text[k]); };
    std::uint8_t const lead = byte(i);
    length = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    std::size_t needed = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        needed = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        needed = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        needed = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // Here needed counts the bytes after the lead, so the last one sits at i + needed; a sequence
    // cut off by the end of the text is rejected before any read past it.
    if (i + needed >= text.size())
        return 0;
    for (std::size_t k = 1; k <= needed; ++k) {
        std::uint8_t const next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, surrogates and values beyond Unicode: C0 80 decodes to 0, below the
    // two-byte minimum of 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    length = needed + 1;
    return value;
}

// Start of the code point that ends just before `end`, or `end` when none ends there.
std::size_t previous_start(std::string_view text, std::size_t end)
{
    std::size_t start = end;
    // Four steps cover the longest UTF-8 sequence; in a longer run of continuation bytes, start
    // stops on one of them, which decode_at refuses.
    for (int back = 0; back < 4 && start > 0; ++back) {
        --start;
        if ((std::uint8_t(text[start]) & 0xC0) != 0x80)
            break;
    }
    return start;
}

} // namespace

std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t length = 0;
        char32_t const c = decode_at(text, begin, length);
        if (length == 0 || !is_white_space(c))
            break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t const start = previous_start(text, end);
        std::size_t length = 0;
        char32_t const c = decode_at(text, start, length);
        // The sequence must end exactly at end. With "a", 0x20, 0x80, start lands on the space,
        // whose length 1 falls short of the stray byte, so nothing is cut.
        if (length == 0 || start + length != end || !is_white_space(c))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto const lead = std::uint8_t(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        decode_at(bytes, i, length);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace velmora
