#include "platform/config_values.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

TEST(SemanticVersion, ParsesValidVersionsAndRefusesTheRest)
{
    struct Case {
        char const* text;
        bool ok;
        char const* round_trip;
    };
    Case const cases[] = {
        { "0.2.16", true, "0.2.16" },
        { "1.0.0-rc.1+build.5", true, "1.0.0-rc.1+build.5" },
        { "10.20.30-alpha-1", true, "10.20.30-alpha-1" },
        { "1.0.0+001", true, "1.0.0+001" }, // leading zeros are fine in build metadata
        { "0.2", false, nullptr },
        { "0.2.16.1", false, nullptr },
        { "01.2.3", false, nullptr },
        { "1.2.3-01", false, nullptr },
        { "1.2.3-", false, nullptr },
        { "1.2.3+", false, nullptr },
        { "1.2.3-a..b", false, nullptr },
        { "v1.2.3", false, nullptr },
        { "1.2.x", false, nullptr },
        { "", false, nullptr },
        { "99999999999999999999.0.0", false, nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto version = parse_semantic_version(c.text);
        ASSERT_EQ(version.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(version.value().to_string(), c.round_trip);
        }
    }
    auto version = parse_semantic_version("0.2.16");
    ASSERT_TRUE(version);
    EXPECT_EQ(version.value(), (SemanticVersion { 0, 2, 16, "", "" }));
}

TEST(AbsoluteUrl, ParsesSchemeHostPortAndPath)
{
    auto url = parse_absolute_url("http://localhost:5173/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url.value(), (AbsoluteUrl { "http", "localhost", 5173, "/" }));
    auto bare = parse_absolute_url("HTTPS://example.org");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare.value().to_string(), "https://example.org/");

    for (char const* bad : { "localhost:5173/", "http://", "http://:80/", "http://host:99999/", "http://host:/",
             "://host/", "1http://host/", "http://ho st/" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_absolute_url(bad).ok());
    }
}

TEST(LabelPattern, MatchesWholeLabels)
{
    struct Case {
        char const* pattern;
        char const* label;
        bool matches;
    };
    Case const cases[] = {
        { "main", "main", true },
        { "main", "main2", false },
        { "main", "mai", false },
        { "main", "Main", false },
        { "stage*", "stage", true },
        { "stage*", "stage-2", true },
        { "*", "island", true },
        { "is?and", "island", true },
        { "is?and", "isand", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.label);
        auto pattern = LabelPattern::compile(c.pattern);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern.value().matches(c.label), c.matches);
    }
    for (char const* bad : { "", "ma in", "main[", "a;b" })
        EXPECT_FALSE(LabelPattern::compile(bad).ok()) << bad;
}

} // namespace
