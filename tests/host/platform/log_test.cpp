/*
 * Checks that a log call reaches a sink only while one is installed, and that level, target,
 * message and call site arrive intact.
 */
#include "platform/log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace velmora;

TEST(Log, RecordsGoNowhereUntilASinkIsInstalledThenCarryTargetAndPosition)
{
    log_warn("antes del sumidero"); // no sink: must simply do nothing

    struct Seen {
        LogLevel level;
        std::string target, message, file;
        unsigned line;
    };
    std::vector<Seen> seen;
    auto previous = set_log_sink([&](LogRecord const& record) {
        seen.push_back({ record.level, std::string(record.target), std::string(record.message),
            std::string(record.file), record.line });
    });
    // The logging call must stay directly below this line, since the expected number is this
    // line's plus one; anything put between them breaks the last check.
    unsigned line = __LINE__ + 1;
    log_warn("No se pudo registrar el atajo del mic: ocupado");
    set_log_sink(std::move(previous));
    log_warn("después");

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].level, LogLevel::warn);
    EXPECT_EQ(seen[0].target, "app_lib");
    EXPECT_EQ(seen[0].message, "No se pudo registrar el atajo del mic: ocupado");
    EXPECT_TRUE(seen[0].file.ends_with("log_test.cpp")) << seen[0].file;
    EXPECT_EQ(seen[0].line, line);
}

} // namespace
