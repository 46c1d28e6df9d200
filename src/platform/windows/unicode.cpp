#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/unicode.h"
#endif

// Windows: case and character types from the system's national-language support (kernel32), so the
// program agrees with Explorer on names. The system's tables type one UTF-16 unit at a time and map
// case one character to one, which sets two limits against the full Unicode rules: a character
// outside the Basic Multilingual Plane is neither letter nor digit here, and lower-casing applies no
// context (a word-final capital sigma becomes σ, not ς). The one unconditional expansion of the
// lower-case rules, U+0130, is kept, because Turkish names are common in file and program names.

#include <windows.h>

#include <climits>

#include "platform/unicode.h"
#include "platform/windows/win_text.h"

namespace velmora {

namespace {

WORD character_type(DWORD info_type, char32_t code_point)
{
    if (code_point > 0xFFFF)
        return 0;
    wchar_t const unit = static_cast<wchar_t>(code_point);
    WORD type = 0;
    if (!GetStringTypeW(info_type, &unit, 1, &type))
        return 0;
    return type;
}

bool is_white_space(char32_t code_point) { return (character_type(CT_CTYPE1, code_point) & C1_SPACE) != 0; }

std::wstring system_lower(std::wstring const& text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
        return text;
    // Linguistic casing: the system's own non-linguistic table leaves some letters (U+0130, U+1E9E)
    // as they are.
    DWORD const flags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
    int const length = static_cast<int>(text.size());
    int const needed
        = LCMapStringEx(LOCALE_NAME_INVARIANT, flags, text.data(), length, nullptr, 0, nullptr, nullptr, 0);
    if (needed <= 0)
        return text;
    std::wstring lowered(static_cast<std::size_t>(needed), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, flags, text.data(), length, lowered.data(), needed, nullptr, nullptr, 0);
    return lowered;
}

} // namespace

std::string unicode_lower(std::string_view text)
{
    // Each dotted capital I is lowered on its own into i and a combining dot above; the rest goes to
    // the system in runs between them.
    std::string lowered;
    std::string run;
    auto flush = [&] {
        lowered += win::to_utf8(system_lower(win::to_wide(run)));
        run.clear();
    };
    for_each_code_point(text, [&](char32_t code_point, std::string_view bytes) {
        if (code_point == U'\u0130') {
            flush();
            lowered += "i\u0307";
        } else if (code_point == U'\uFFFD') {
            run += "\uFFFD"; // an invalid sequence, whatever its bytes
        } else {
            run += bytes;
        }
    });
    flush();
    return lowered;
}

bool is_unicode_letter_or_digit(char32_t code_point)
{
    return (character_type(CT_CTYPE1, code_point) & (C1_ALPHA | C1_DIGIT)) != 0;
}

std::string_view trim_unicode_white_space(std::string_view text)
{
    return detail::trim_code_points(text, is_white_space);
}

} // namespace velmora
