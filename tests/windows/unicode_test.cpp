#include "platform/unicode.h"

#include <gtest/gtest.h>

#include "unicode_cases.h"

namespace velmora {
namespace {

TEST(WindowsUnicode, LowerCasesAsTheLinuxBuildDoes)
{
    for (auto const& c : cases::unicode_lower_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unicode_lower(c.in), c.out);
    }
}

TEST(WindowsUnicode, TrimsTheWhiteSpaceTheLinuxBuildTrims)
{
    for (auto const& c : cases::trim_white_space_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trim_unicode_white_space(c.in), c.out);
    }
}

TEST(WindowsUnicode, TellsLettersAndDigitsAsTheLinuxBuildDoes)
{
    for (auto const& c : cases::letter_or_digit_cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.code_point));
        EXPECT_EQ(is_unicode_letter_or_digit(c.code_point), c.letter_or_digit);
    }
}

} // namespace
} // namespace velmora
