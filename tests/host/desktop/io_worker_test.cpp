/*
 * Checks that the worker runs queued tasks one after another on a thread of its own, and that a
 * task that throws does not stop the later ones.
 */
#include "desktop/io_worker.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmora {
namespace {

TEST(DesktopIoWorker, RunsTasksInCallOrderOffTheCallingThreadAndSurvivesAThrowingOne)
{
    std::vector<int> order;
    // Tasks write both variables without a lock, so they are read after the worker's scope has
    // closed.
    std::thread::id ran_on;
    {
        DesktopIoWorker worker;
        TaskRunner const run = worker.runner();
        run([&] { ran_on = std::this_thread::get_id(); });
        for (int i = 0; i < 50; ++i) {
            if (i == 10)
                run([] { throw std::runtime_error("una tarea que falla"); });
            run([&order, i] { order.push_back(i); });
        }
        // Leaving the scope runs what is queued before the worker's thread ends.
    }
    EXPECT_NE(ran_on, std::this_thread::get_id());
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);
}

} // namespace
} // namespace velmora
