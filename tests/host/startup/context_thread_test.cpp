/*
 * Hands build_context_on_thread builders made for the test and reads back two nested results: the
 * outer one tells whether the thread could be started, the inner one is what the builder gave. The
 * builders cover a real build that also measures its stack, a returned error, a thrown exception
 * and a thread that is refused.
 */
#include "startup/context_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdexcept>

namespace velmora {
AssetTable fixture_asset_table();
}

namespace {

using namespace velmora;

// A builder gets only the table and returns only a context, so the measured size leaves
// measure_stack through this global.
std::size_t seen_stack = 0;

Result<AppContext> measure_stack(AssetTable table)
{
    pthread_attr_t attributes;
    // Describes the calling thread, so it has to run inside the builder; called from the test body
    // it would measure the test's own stack.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &seen_stack);
    pthread_attr_destroy(&attributes);
    return create_app_context(table);
}

TEST(ContextThread, TheContextIsBuiltOnAThreadWithAnEightMebibyteStack)
{
    seen_stack = 0;
    auto built = build_context_on_thread(fixture_asset_table(), measure_stack);
    ASSERT_TRUE(built.ok());
    ASSERT_TRUE(built.value().ok());
    // A lower bound of 8388608 bytes, so a system that rounds the stack up still passes.
    EXPECT_GE(seen_stack, 8u * 1024 * 1024);
    EXPECT_EQ(built.value().value().windows.size(), 3u);
}

TEST(ContextThread, FailuresOfTheBuilderComeBackAsItsResult)
{
    auto fails = [](AssetTable) -> Result<AppContext> { return make_error("invalid semantic version \"0.2\""); };
    auto throws = [](AssetTable) -> Result<AppContext> { throw std::runtime_error("sin memoria"); };
    auto failed = build_context_on_thread(fixture_asset_table(), fails);
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed.value().error().text, "invalid semantic version \"0.2\"");
    auto thrown = build_context_on_thread(fixture_asset_table(), throws);
    ASSERT_TRUE(thrown.ok());
    EXPECT_EQ(thrown.value().error().text, "sin memoria");
}

TEST(ContextThread, AThreadThatCannotStartSaysSoWithTheSystemError)
{
    // Returning an error alone would look like a builder failure, so running at all is reported as
    // a test failure.
    auto never = [](AssetTable) -> Result<AppContext> {
        ADD_FAILURE() << "ran";
        return make_error("ran");
    };
    // No system gives a thread a stack this size.
    auto built = build_context_on_thread(fixture_asset_table(), never, std::size_t(1) << 62);
    ASSERT_FALSE(built.ok());
    EXPECT_TRUE(built.error().text.starts_with("unable to create thread with 8MiB stack: ")) << built.error().text;
    EXPECT_NE(built.error().text.find("(os error "), std::string::npos);
}

} // namespace
