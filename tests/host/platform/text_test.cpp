#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Lossy, InvalidSequencesBecomeOneReplacementEach)
{
    struct Case {
        char const* what;
        std::string in;
        std::string out;
    };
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
        EXPECT_TRUE(velmora::is_valid_utf8(velmora::utf8_lossy(c.in)));
    }
}

TEST(TrimUnicodeWhitespace, TrimsBothEndsOnly)
{
    EXPECT_EQ(velmora::trim_unicode_whitespace("\u00a0 a b\t\u2003"), "a b");
    EXPECT_EQ(velmora::trim_unicode_whitespace("\u3000\u2028\n"), "");
    EXPECT_EQ(velmora::trim_unicode_whitespace("\xE2\x82"), "\xE2\x82");
    EXPECT_EQ(velmora::trim_unicode_whitespace("x\u200b"), "x\u200b"); // zero width space is no white space
}

} // namespace
