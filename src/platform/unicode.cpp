#include "platform/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace velmora {

namespace detail {

char32_t next_code_point(std::string_view text, std::size_t& offset)
{
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    auto const length = static_cast<int32_t>(text.size());
    auto index = static_cast<int32_t>(offset);
    UChar32 code_point = 0;
    U8_NEXT(bytes, index, length, code_point);
    offset = static_cast<std::size_t>(index);
    return code_point < 0 ? U'\uFFFD' : static_cast<char32_t>(code_point);
}

} // namespace detail

std::string unicode_lower(std::string_view text)
{
    auto converted = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    converted.toLower(icu::Locale::getRoot());
    std::string lowered;
    converted.toUTF8String(lowered);
    return lowered;
}

bool is_unicode_letter_or_digit(char32_t code_point)
{
    auto const c = static_cast<UChar32>(code_point);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
        return true;
    auto const category = u_charType(c);
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

std::string_view trim_unicode_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!u_hasBinaryProperty(static_cast<UChar32>(detail::next_code_point(text, next)), UCHAR_WHITE_SPACE))
            break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character: past UTF-8 continuation bytes.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t next = start;
        auto const code_point = detail::next_code_point(text, next);
        if (next != end || !u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_WHITE_SPACE))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view text)
{
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    auto const length = static_cast<int32_t>(text.size());
    int32_t index = 0;
    while (index < length) {
        UChar32 code_point = 0;
        U8_NEXT(bytes, index, length, code_point);
        if (code_point < 0)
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
