#include "platform/json.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

TEST(WriteJson, CompactUtf8WithOnlyTheRequiredEscapes)
{
    struct Case {
        Json value;
        char const* text;
    };
    Case const cases[] = {
        { nullptr, "null" },
        { true, "true" },
        { "café / ñandú", "\"café / ñandú\"" },
        { "a\"b\\c\n\x01", "\"a\\\"b\\\\c\\n\\u0001\"" },
        { Json::array({ 1, "x" }), "[1,\"x\"]" },
        { std::string("bad \xff byte"), "\"bad \xef\xbf\xbd byte\"" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(write_json(c.value), c.text);

    OrderedJson intent;
    intent["path"] = "/tmp/a.txt";
    intent["name"] = "a.txt";
    intent["action"] = "ask";
    EXPECT_EQ(write_json(intent), R"({"path":"/tmp/a.txt","name":"a.txt","action":"ask"})");
}

} // namespace
