#include "platform/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace velmora {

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

} // namespace velmora
