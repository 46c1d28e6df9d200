// UTF-8 decoding without ICU, so the walks and texts that need nothing more build on every system;
// the case and property rules stay in unicode.cpp.

#include "platform/unicode.h"

namespace velmora {

namespace detail {

// An invalid sequence is replaced as a whole "maximal subpart": the longest start of a valid
// sequence, or one byte when even that byte cannot start one, so a truncated character costs one
// U+FFFD and the byte after it is read afresh.
char32_t next_code_point(std::string_view text, std::size_t& offset)
{
    auto const byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char const lead = byte(offset++);
    if (lead < 0x80)
        return lead;
    int trailing = 0;
    char32_t code_point = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        code_point = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // shorter forms are overlong
        else if (lead == 0xED)
            high = 0x9F; // above are the surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        code_point = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // above is beyond U+10FFFF
    } else {
        return U'\uFFFD';
    }
    for (int i = 0; i < trailing; ++i) {
        if (offset >= text.size())
            return U'\uFFFD';
        unsigned char const next = byte(offset);
        if (next < low || next > high)
            return U'\uFFFD';
        code_point = (code_point << 6) | (next & 0x3F);
        ++offset;
        low = 0x80;
        high = 0xBF;
    }
    return code_point;
}

} // namespace detail

bool is_valid_utf8(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t const start = offset;
        if (detail::next_code_point(text, offset) == U'\uFFFD' && text.substr(start, offset - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

std::string lossy_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for_each_code_point(text, [&](char32_t code_point, std::string_view bytes) {
        if (code_point == U'\uFFFD' && bytes != "\xEF\xBF\xBD")
            out += "\xEF\xBF\xBD";
        else
            out += bytes;
    });
    return out;
}

} // namespace velmora
