/*
 * Checks the UTF-8 and Unicode text helpers against tables. Lossy decoding and validation have
 * theirs here and go over much the same byte sequences from two sides; trimming, lower case and
 * the letter test take theirs from unicode_cases.h. Rows put a label in the trace, so a failure
 * tells which one broke.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include "unicode_cases.h"

namespace {

TEST(Utf8Lossy, InvalidSequencesBecomeOneReplacementEach)
{
    struct Case {
        char const* what;
        std::string in;
        std::string out;
    };
    // The replacement character U+FFFD in UTF-8. A cut-off E2 82 gives one, while ED A0 80 gives
    // three, since A0 cannot follow ED and the bytes are replaced one by one.
    std::string const r = "\xEF\xBF\xBD";
    Case const cases[] = {
        { "plain text stays", "ñandú €", "ñandú €" },
        { "a stray continuation byte", "a\x80z", "a" + r + "z" },
        { "a truncated sequence at the end", "a\xE2\x82", "a" + r },
        { "an overlong slash", "\xC0\xAF", r + r },
        { "a surrogate", "\xED\xA0\x80", r + r + r },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r },
        { "a NUL byte is valid text", std::string("a\0b", 3), std::string("a\0b", 3) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(velmora::utf8_lossy(c.in), c.out);
        // Ties the two functions together: whatever went in, the result must pass the validator.
        EXPECT_TRUE(velmora::is_valid_utf8(velmora::utf8_lossy(c.in)));
    }
}

// Stored sessions and text files are refused on this test, so every form that lossy decoding would
// replace must fail it too.
TEST(ValidUtf8, OnlyWellFormedShortestFormsPass)
{
    struct Case {
        char const* what;
        std::string text;
        bool valid;
    };
    // F4 8F BF BF is U+10FFFF and passes; F4 90 80 80 would be the next value and fails. The NUL
    // row gives its length, as a plain literal would end at the NUL.
    Case const cases[] = {
        { "empty", "", true },
        { "one to four bytes", "a\u00f1\u20ac\U0001F600", true },
        { "the last code point", "\xF4\x8F\xBF\xBF", true },
        { "a NUL byte", std::string("a\0b", 3), true },
        { "a stray continuation byte", "\x80", false },
        { "a truncated sequence", "\xE2\x82", false },
        { "a lead byte before ASCII", "\xC3(", false },
        { "an overlong slash", "\xC0\xAF", false },
        { "an overlong three-byte form", "\xE0\x80\xAF", false },
        { "a surrogate", "\xED\xA0\x80", false },
        { "beyond U+10FFFF", "\xF4\x90\x80\x80", false },
        { "a five-byte lead", "\xF8\x88\x80\x80\x80", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(velmora::is_valid_utf8(c.text), c.valid);
    }
}

TEST(TrimUnicodeWhitespace, TrimsBothEndsOnly)
{
    for (auto const& c : velmora::cases::trim_white_space_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(velmora::trim_unicode_whitespace(c.in), c.out);
    }
}

TEST(UnicodeLower, FollowsTheFullRules)
{
    for (auto const& c : velmora::cases::unicode_lower_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(velmora::unicode_lower(c.in), c.out);
    }
}

TEST(UnicodeLetterOrDigit, LettersAndNumbersOfAnyScript)
{
    for (auto const& c : velmora::cases::letter_or_digit_cases) {
        // The cast makes the trace show the code point as a number.
        SCOPED_TRACE(static_cast<unsigned>(c.code_point));
        EXPECT_EQ(velmora::is_unicode_letter_or_digit(c.code_point), c.letter_or_digit);
    }
}

} // namespace
