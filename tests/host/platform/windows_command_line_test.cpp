/*
 * Checks, case by case, the command line string built from a program name and its arguments
 * against the exact expected text.
 */
#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

TEST(WindowsCommandLine, QuotesOnlyWhereTheChildWouldSplitAndEscapesQuotes)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    for (auto const& c : {
             Case { { "status" }, "\"netbird\" status" },
             Case { { "up", "--setup-key", "" }, "\"netbird\" up --setup-key \"\"" },
             Case { { "a b", "tab\there" }, "\"netbird\" \"a b\" \"tab\there\"" },
             Case { { "say \"hi\"" }, "\"netbird\" \"say \\\"hi\\\"\"" },
             Case { { "a\\\"b" }, "\"netbird\" a\\\\\\\"b" },
             Case { { "C:\\dir with space\\" }, "\"netbird\" \"C:\\dir with space\\\\\"" },
             Case { { "C:\\no\\space\\" }, "\"netbird\" C:\\no\\space\\" },
         }) {
        EXPECT_EQ(windows_command_line("netbird", c.arguments), c.line);
    }
}

} // namespace
