/*
 * Checks that TaskPool runs tasks side by side, what shutdown does to running and queued tasks,
 * and that a throwing task costs no worker. Promises and futures set the order of events between
 * the test and the workers.
 */
#include "platform/task_pool.h"
#include "support/reply_log.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace velmora;
using velmora::testing::ReplyLog;

TEST(TaskPool, RunsPostedTasksOnSeveralWorkers)
{
    TaskPool pool(3);
    // Three tasks that each wait for the other two can only finish when they run side by side.
    std::atomic<int> arrived { 0 };
    std::promise<void> all_there;
    auto shared = all_there.get_future().share();
    std::vector<std::future<bool>> finished;
    for (int i = 0; i < 3; ++i) {
        std::promise<bool> done;
        finished.push_back(done.get_future());
        ASSERT_TRUE(pool.post([&arrived, &all_there, shared, done = std::move(done)]() mutable {
            // The last to arrive frees all three. With a single worker the first task would give
            // up after 10 s and report false, well within the 20 s allowed below.
            if (++arrived == 3)
                all_there.set_value();
            done.set_value(shared.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
        }));
    }
    for (auto& one : finished) {
        ASSERT_EQ(one.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_TRUE(one.get());
    }
}

TEST(TaskPool, ShutdownFinishesRunningTasksAndAnswersForTheRest)
{
    ReplyLog log;
    TaskPool pool(1);
    std::promise<void> started;
    std::promise<void> release;
    auto released = release.get_future();
    pool.post([&, reply = log.reply()]() mutable {
        started.set_value();
        released.wait();
        reply.success("\"ran\"");
    });
    // From here the only worker is held, so the five tasks that follow must stay in the queue.
    started.get_future().wait();
    for (int i = 0; i < 5; ++i)
        pool.post([reply = log.reply()]() mutable { reply.success("\"queued\""); });

    // shutdown waits for the running task, which this thread has yet to release, so calling it
    // here directly would block for ever.
    std::thread stopper([&] { pool.shutdown(); });
    // The queued tasks are dropped at once; the running one is waited for.
    ASSERT_TRUE(log.wait_for(5));
    release.set_value();
    stopper.join();

    auto results = log.results();
    ASSERT_EQ(results.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(results[i].text, Reply::unanswered_text);
    EXPECT_EQ(results[5].text, "\"ran\"");

    // A refused task is still answered: its reply gets the same text as the dropped ones.
    EXPECT_FALSE(pool.post([reply = log.reply()]() mutable { reply.success("\"late\""); }));
    results = log.results();
    ASSERT_EQ(results.size(), 7u);
    EXPECT_EQ(results[6].text, Reply::unanswered_text);
    pool.shutdown();
}

TEST(TaskPool, AThrowingTaskDoesNotStopItsWorker)
{
    TaskPool pool(1);
    pool.post([] { throw std::runtime_error("boom"); });
    std::promise<void> ran;
    // With one worker, this runs only if the throw before it was contained.
    pool.post([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace
