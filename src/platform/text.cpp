/*
 * Everything here steps through UTF-8 with one strict decoder, which gives a code point and its
 * length, or else the number of bytes to skip. Conversion puts one U+FFFD in place of each skipped
 * run, validation stops at the first failure, and trimming tests the decoded code points for
 * whitespace from both ends, leaving invalid bytes where they are.
 */
#include "platform/text.h"

#include <cstdint>
#include <optional>

namespace velmora {

namespace {

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// One well-formed UTF-8 sequence at `at`, or nothing; `consumed` gets the length of the invalid
// subpart to replace.
std::optional<Decoded> decode_one(std::string_view bytes, std::size_t at, std::size_t& consumed)
{
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint8_t lead = byte(at);
    consumed = 1;
    if (lead < 0x80)
        return Decoded { lead, 1 };
    std::size_t length;
    char32_t code_point;
    // Bounds for the second byte only, narrowed below for four leads: E0 and F0 would otherwise
    // admit overlong forms, ED the surrogates and F4 code points above U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size())
            return std::nullopt;
        std::uint8_t next = byte(at + i);
        std::uint8_t lo = i == 1 ? low : 0x80;
        std::uint8_t hi = i == 1 ? high : 0xBF;
        if (next < lo || next > hi)
            return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        code_point = (code_point << 6) | (next & 0x3F);
        // Counts only the bytes accepted so far, so in E2 82 41 two bytes are replaced and the 41
        // is decoded afresh.
        consumed = i + 1;
    }
    return Decoded { code_point, length };
}

bool is_unicode_whitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t consumed = 0;
        if (auto decoded = decode_one(bytes, at, consumed)) {
            out.append(bytes.substr(at, decoded->length));
            at += decoded->length;
        } else {
            out.append("\xEF\xBF\xBD");
            at += consumed;
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t consumed = 0;
        auto decoded = decode_one(bytes, at, consumed);
        if (!decoded)
            return false;
        at += decoded->length;
    }
    return true;
}

std::string_view trim_unicode_whitespace(std::string_view text)
{
    // Leading: decode forwards.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t consumed = 0;
        auto decoded = decode_one(text, start, consumed);
        if (!decoded || !is_unicode_whitespace(decoded->code_point))
            break;
        start += decoded->length;
    }
    // Trailing: find the start of the last sequence (at most four bytes back).
    std::size_t end = text.size();
    while (end > start) {
        std::size_t begin = end - 1;
        // Steps back over continuation bytes, never past the leading trim: for E2 80 83 it stops
        // at E2.
        while (begin > start && end - begin < 4 && (static_cast<std::uint8_t>(text[begin]) & 0xC0) == 0x80)
            --begin;
        std::size_t consumed = 0;
        auto decoded = decode_one(text, begin, consumed);
        // The sequence must end exactly at end. In 61 20 80 the step back lands on 20, whose one
        // byte leaves 80 uncovered, so trimming stops and the space stays.
        if (!decoded || begin + decoded->length != end || !is_unicode_whitespace(decoded->code_point))
            break;
        end = begin;
    }
    return text.substr(start, end - start);
}

} // namespace velmora
