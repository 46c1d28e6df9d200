#include "platform/ipc.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace velmora;

struct Recorder {
    std::vector<CommandResult> results;
    Reply reply()
    {
        return Reply([this](CommandResult result) { results.push_back(std::move(result)); });
    }
};

TEST(Reply, AnswersExactlyOnceWhateverHappensToIt)
{
    Recorder recorder;
    {
        Reply reply = recorder.reply();
        reply.success("null");
        reply.failure("late");
    }
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_TRUE(recorder.results[0].ok);
    EXPECT_EQ(recorder.results[0].text, "null");

    recorder.results.clear();
    {
        Reply first = recorder.reply();
        Reply moved = std::move(first);
        Reply assigned = std::move(moved);
        EXPECT_FALSE(first.pending()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
        EXPECT_TRUE(assigned.pending());
    }
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_FALSE(recorder.results[0].ok);
    EXPECT_EQ(recorder.results[0].text, Reply::unanswered_text);

    recorder.results.clear();
    {
        Reply target = recorder.reply();
        target = recorder.reply(); // the replaced reply answers before it goes
        target.success("true");
    }
    ASSERT_EQ(recorder.results.size(), 2u);
    EXPECT_EQ(recorder.results[0].text, Reply::unanswered_text);
    EXPECT_EQ(recorder.results[1].text, "true");
}

TEST(Reply, CanBeAnsweredFromAnotherThread)
{
    Recorder recorder;
    Reply reply = recorder.reply();
    std::thread worker([reply = std::move(reply)]() mutable { reply.success("\"done\""); });
    worker.join();
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.results[0].text, "\"done\"");
}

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
