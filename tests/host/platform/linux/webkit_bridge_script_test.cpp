/*
 * Checks that the label and the token land in their scripts as quoted string literals and that no
 * placeholder stays behind.
 */
#include "platform/linux/webkit_bridge_script.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora::linux_backend;

TEST(WebkitBridgeScript, TheLabelGoesToThePageAndTheTokenOnlyToTheWorldAsJsonLiterals)
{
    auto page = webkit_bridge_page_script("main");
    auto world = webkit_bridge_world_script("abc123");
    EXPECT_NE(page.find("const label = \"main\";"), std::string::npos);
    EXPECT_NE(world.find("const token = \"abc123\";"), std::string::npos);
    for (auto const* script : { &page, &world }) {
        EXPECT_EQ(script->find("__VELMORA_LABEL__"), std::string::npos);
        EXPECT_EQ(script->find("__VELMORA_TOKEN__"), std::string::npos);
    }

    // The quotes inside the label must come out escaped, or the label would end early and alert(1)
    // would run as code.
    auto hostile = webkit_bridge_page_script("x\"; alert(1); \"");
    EXPECT_NE(hostile.find(R"(const label = "x\"; alert(1); \"";)"), std::string::npos);
}

} // namespace
