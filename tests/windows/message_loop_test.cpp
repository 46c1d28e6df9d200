// The Windows event loop: work from any thread runs on the loop thread in each poster's order, a
// failing piece of work does not end the loop, quit() ends it with its code, and what is posted
// afterwards is dropped.

#include <windows.h>

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/windows/message_loop.h"

namespace {

using namespace velmora;

TEST(MessageLoop, WorkFromEveryThreadRunsOnTheLoopInOrderUntilQuitGivesItsCode)
{
    auto created = MessageLoop::create();
    ASSERT_TRUE(created.ok()) << created.error().text;
    auto& loop = *created.value();
    constexpr int threads = 4, each = 200;

    std::map<int, std::vector<int>> seen; // loop thread only
    std::atomic<int> off_loop { 0 };
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                loop.post([&, t, i] {
                    if (!loop.on_loop_thread())
                        ++off_loop;
                    seen[t].push_back(i);
                });
            }
        });
    }
    loop.post([] { throw std::runtime_error("a bug in one piece of work"); });
    std::thread([&] {
        for (auto& poster : posters)
            poster.join();
        loop.post([&] { loop.quit(7); });
    }).detach();

    EXPECT_EQ(loop.run(), 7);
    EXPECT_EQ(off_loop, 0);
    ASSERT_EQ(seen.size(), std::size_t(threads));
    std::vector<int> expected(each);
    for (int i = 0; i < each; ++i)
        expected[i] = i;
    for (auto const& [thread, order] : seen)
        EXPECT_EQ(order, expected) << "thread " << thread;

    bool ran_late = false;
    loop.post([&] { ran_late = true; });
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    EXPECT_FALSE(ran_late) << "work posted after the loop ended ran";
}

} // namespace
