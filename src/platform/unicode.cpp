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
    return detail::trim_code_points(text, [](char32_t code_point) {
        return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_WHITE_SPACE) != 0;
    });
}

} // namespace velmora
