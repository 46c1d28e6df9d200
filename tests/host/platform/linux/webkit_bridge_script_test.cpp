#include "platform/linux/webkit_bridge_script.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora::linux_backend;

TEST(WebkitBridgeScript, WritesLabelAndTokenAsJsonLiterals)
{
    auto script = webkit_bridge_script("main", "abc123");
    EXPECT_NE(script.find("const label = \"main\";"), std::string::npos);
    EXPECT_NE(script.find("const token = \"abc123\";"), std::string::npos);
    EXPECT_EQ(script.find("__VELMORA_LABEL__"), std::string::npos);
    EXPECT_EQ(script.find("__VELMORA_TOKEN__"), std::string::npos);

    auto hostile = webkit_bridge_script("x\"; alert(1); \"", "t");
    EXPECT_NE(hostile.find(R"(const label = "x\"; alert(1); \"";)"), std::string::npos);
}

} // namespace
