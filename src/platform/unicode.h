#pragma once

// Unicode case and character properties for names and links typed by people, taken from ICU so the
// program agrees with the rest of the system on which characters are letters, digits or white space.

#include <string>
#include <string_view>

namespace velmora {

// Full lower-casing (context-free root rules, so one upper-case letter may become several
// characters). An invalid UTF-8 sequence becomes U+FFFD.
std::string unicode_lower(std::string_view text);

// A character with the Alphabetic property or a number of the categories Nd, Nl or No.
bool is_unicode_letter_or_digit(char32_t code_point);

// Removes the characters with the White_Space property from both ends.
std::string_view trim_unicode_white_space(std::string_view text);
inline std::string_view trim_unicode_whitespace(std::string_view text) { return trim_unicode_white_space(text); }

bool is_valid_utf8(std::string_view text);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);

// Calls visit(code_point, bytes) for each character; an invalid sequence is visited as U+FFFD with
// the bytes it spans.
template<typename Visit>
void for_each_code_point(std::string_view text, Visit&& visit);

namespace detail {
// The code point that starts at offset (advanced past it); invalid input gives U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& offset);

// The text without the characters at either end for which is_space holds; each backend supplies its
// own White_Space test.
template<typename IsSpace>
std::string_view trim_code_points(std::string_view text, IsSpace&& is_space)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!is_space(next_code_point(text, next)))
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
        auto const code_point = next_code_point(text, next);
        if (next != end || !is_space(code_point))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}
} // namespace detail

template<typename Visit>
void for_each_code_point(std::string_view text, Visit&& visit)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t const start = offset;
        char32_t const code_point = detail::next_code_point(text, offset);
        visit(code_point, text.substr(start, offset - start));
    }
}

} // namespace velmora
