/*
 * Checks how the application context is built from a configuration source and an asset table. A
 * malformed value must come back as an error result with an exact message, the fatal path must end
 * the process with a fixed code, and a built context must refer to the caller's asset entries.
 */
#include "startup/app_context.h"

#include <gtest/gtest.h>

namespace velmora {
AssetTable fixture_asset_table();
}

namespace {

using namespace velmora;

TEST(CreateAppContext, ACompiledInValueThatDoesNotParseFailsTheBuild)
{
    struct Case {
        char const* what;
        void (*spoil)(ConfigSource&);
        char const* text;
    };
    Case const cases[] = {
        { "version", [](ConfigSource& s) { s.version = "0.2"; }, "invalid semantic version \"0.2\"" },
        { "development URL", [](ConfigSource& s) { s.development_url = "localhost:5173"; },
            "invalid absolute URL \"localhost:5173\"" },
        { "label pattern", [](ConfigSource& s) { s.capabilities[1].window = "is land"; },
            "invalid window label pattern \"is land\"" },
        { "permission", [](ConfigSource& s) { s.capabilities[2].permissions.push_back("allow-stage-dance"); },
            "unknown permission \"allow-stage-dance\" in stage-capability" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a fresh source, so exactly one value is wrong and the message can only
        // come from that one.
        ConfigSource source = compiled_config_source();
        c.spoil(source);
        auto context = create_app_context(fixture_asset_table(), source);
        ASSERT_FALSE(context.ok());
        EXPECT_EQ(context.error().text, c.text);
    }
    // The unspoiled source must succeed, which ties the failures above to the spoiled values.
    EXPECT_TRUE(create_app_context(fixture_asset_table(), compiled_config_source()).ok());
}

TEST(CreateAppContextDeathTest, FatalPathIsOneLineOnStderrAndExitCode101)
{
    // The death test runs the call in a child process, so the exit does not end the test run.
    EXPECT_EXIT(exit_on_fatal_error("failed to create the generated application context: invalid"),
        ::testing::ExitedWithCode(101), "^failed to create the generated application context: invalid\n$");
}

TEST(CreateAppContext, TheContextKeepsTheTableItWasGiven)
{
    auto context = create_app_context(fixture_asset_table());
    ASSERT_TRUE(context.ok());
    EXPECT_TRUE(context.value().assets.get("/index.html").has_value());
    // Equal data pointers show that the entries are shared, not copied.
    EXPECT_EQ(context.value().assets.entries().data(), fixture_asset_table().entries().data());
}

} // namespace
