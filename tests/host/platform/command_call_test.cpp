/*
 * Checks that a Reply delivers one result, whether it is answered, moved, replaced, dropped or
 * used on another thread. A recorder collects what each reply delivers, and inner scopes force
 * destruction before the results are counted.
 */
#include "platform/command_call.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace velmora;

// The reply's callback captures this, so a recorder must outlive the replies it hands out.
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
        // Moving hands over the duty to answer. Three objects share one callback in turn, and only
        // the last still owes an answer when the scope ends.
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
    // The lambda is mutable because answering changes the captured reply. Joining before the
    // results are read makes a lock unnecessary.
    std::thread worker([reply = std::move(reply)]() mutable { reply.success("\"done\""); });
    worker.join();
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.results[0].text, "\"done\"");
}

} // namespace
