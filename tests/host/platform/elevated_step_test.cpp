#include "platform/elevated_step.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

TEST(ElevatedStep, OnlyTheExactElevatedCommandLineRunsAStep)
{
    static int runs = 0;
    ASSERT_TRUE(register_elevated_step("test-step", [] { return ++runs, 7; }));
    EXPECT_FALSE(register_elevated_step("test-step", [] { return 0; })) << "a name is registered once";

    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> exit_code;
    };
    for (auto const& c : {
             Case { { "velmora.exe" }, std::nullopt },
             Case { { "velmora.exe", "--file", "C:\\a.txt" }, std::nullopt },
             Case { { "velmora.exe", "--file", "--elevated-step" }, std::nullopt },
             Case { { "velmora.exe", "--elevated-step", "test-step" }, 7 },
             // An elevated start that names no known step, or more than one, never starts the program.
             Case { { "velmora.exe", "--elevated-step" }, 2 },
             Case { { "velmora.exe", "--elevated-step", "other-step" }, 2 },
             Case { { "velmora.exe", "--elevated-step", "test-step", "C:\\x" }, 2 },
         }) {
        EXPECT_EQ(run_elevated_step(c.arguments), c.exit_code) << ::testing::PrintToString(c.arguments);
    }
    EXPECT_EQ(runs, 1);
}

} // namespace
