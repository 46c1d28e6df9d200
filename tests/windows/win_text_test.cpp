/*
 * Checks that UTF-8 and UTF-16 text convert into each other without loss, that malformed input
 * turns into U+FFFD, and that error texts carry both a message and its code.
 */
#include "platform/windows/win_error.h"
#include "platform/windows/win_text.h"

#include <gtest/gtest.h>

namespace velmora::win {
namespace {

TEST(WinText, RoundTripsUtf8ThroughUtf16)
{
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    // The embedded-NUL case passes an explicit length of 3, since building from the bare literal
    // would stop at "a".
    Case const cases[] = {
        { "", L"" },
        { "sesion", L"sesion" },
        { "Configuración ñ €", L"Configuraci\u00f3n \u00f1 \u20ac" },
        { "\xF0\x9F\x98\x80", L"\xD83D\xDE00" }, // outside the BMP: a surrogate pair
        { std::string("a\0b", 3), std::wstring(L"a\0b", 3) },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(to_wide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(to_utf8(c.wide), c.utf8) << c.utf8;
    }
}

TEST(WinText, InvalidInputBecomesReplacementCharacters)
{
    EXPECT_EQ(lossy_utf8("ok\xFF!"), "ok\xEF\xBF\xBD!");
    EXPECT_EQ(to_utf8(std::wstring(L"x\xD800y")), "x\xEF\xBF\xBDy"); // a lone surrogate
}

TEST(WinError, SystemErrorTextNamesMessageAndCode)
{
    std::string const text = os_error_text(ERROR_FILE_NOT_FOUND);
    EXPECT_NE(text.find("(os error 2)"), std::string::npos) << text;
    // Being longer than the suffix alone proves that some message text precedes the code.
    EXPECT_GT(text.size(), std::string(" (os error 2)").size()) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;

    // ERROR_NOT_FOUND is 1168, or 0x490, so the expected HRESULT is 0x80070000 plus that.
    std::string const hresult = hresult_text(ERROR_NOT_FOUND);
    EXPECT_NE(hresult.find(" (0x80070490)"), std::string::npos) << hresult;
}

} // namespace
} // namespace velmora::win
