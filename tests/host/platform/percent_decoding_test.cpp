/*
 * Runs percent_decode over a table of inputs and expected results: valid escapes become bytes,
 * broken ones pass through.
 */
#include "platform/percent_decoding.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

TEST(PercentDecode, DecodesEscapesOfEitherCaseAndKeepsBrokenOnesAsTheyCame)
{
    struct Case {
        std::string_view encoded;
        std::string_view decoded;
    };
    // In "%zz%41" the broken escape stays and decoding goes on after it, so %41 still becomes A.
    Case const cases[] = {
        { "/a%20b", "/a b" },
        { "%C3%b1", "\xC3\xB1" },
        { "100%", "100%" },
        { "%4", "%4" },
        { "%zz%41", "%zzA" },
        { "%2541", "%41" }, // decoded once, not twice
        { "a%00b", std::string_view("a\0b", 3) },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(percent_decode(c.encoded), c.decoded) << c.encoded;
}

} // namespace
