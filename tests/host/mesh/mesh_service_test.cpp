/*
 * Checks how `MeshService` runs commands away from the caller and brings the answers back: in call
 * order, without holding the caller up, and with a reply for queued calls when the service closes.
 * `Replies` gathers the results under a lock, since they come from other threads, and `Gate` takes
 * the place of the waits between polls so that a test can stop a sequence midway. The tests with a
 * gate first wait until the worker is held, then queue or close, and open the gate afterwards;
 * another order would leave the outcome to timing.
 */
#include "mesh/mesh_service.h"

#include "support/fake_netbird.h"

#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::FakeNetbird;

constexpr char const* connected_text = "Management: Connected\n";

// Replies as they arrive, from whichever thread answers them.
class Replies {
public:
    // The reply keeps a pointer to this object, so `Replies` has to outlive the service that may
    // still answer. The tests therefore declare it before the service.
    Reply make(std::string name)
    {
        return Reply([this, name = std::move(name)](CommandResult result) {
            std::lock_guard lock(m_mutex);
            m_arrived.push_back({ name, std::move(result) });
            m_changed.notify_all();
        });
    }

    // Fails instead of hanging when the replies do not come.
    bool wait_for(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 60s, [&] { return m_arrived.size() >= count; });
    }

    // Hands out a copy made under the lock, so a test can read it while further replies come in.
    std::vector<std::pair<std::string, CommandResult>> arrived()
    {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::string, CommandResult>> m_arrived;
};

// A sleeper that holds the worker until the test lets it go, and tells when it is held.
class Gate {
public:
    // Neither flag is ever reset. After `open`, this wait and the later ones in the sequence pass
    // straight through, so the remaining polls need no further opening.
    void sleep()
    {
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    bool wait_until_held()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 60s, [&] { return m_held; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held { false };
    bool m_open { false };
};

// Values arrive as JSON: the status text is a quoted string with its inner quotes and line end
// escaped, and `down`, which has no value to give, answers `null`.
TEST(MeshService, AnswersEachCallWithItsValueInCallOrder)
{
    FakeNetbird fake;
    fake.answer_otherwise("status", { 3, "Daemon status: \"Idle\"\n", "" });
    // Call 1 goes to `status` and call 2 to the service check of `up`, which makes this one the
    // third.
    fake.answer("status", 3, { 0, connected_text, "" }); // the first poll of `mesh_up`
    Replies replies;
    {
        // The inner block destroys the service before the results are read, while `fake` and
        // `replies` are still alive.
        MeshService service(create_mesh_platform(fake.platform_options()), 30s);
        service.status(replies.make("status"));
        service.down(replies.make("down"));
        service.up("https://mesh.example", "KEY", replies.make("up"));
        service.reconnect(replies.make("reconnect"));
        ASSERT_TRUE(replies.wait_for(4));
    }
    auto const arrived = replies.arrived();
    ASSERT_EQ(arrived.size(), 4u);
    EXPECT_EQ(arrived[0].first, "status");
    EXPECT_TRUE(arrived[0].second.ok);
    EXPECT_EQ(arrived[0].second.text, "\"Daemon status: \\\"Idle\\\"\\n\"");
    EXPECT_EQ(arrived[1].first, "down");
    EXPECT_EQ(arrived[1].second.text, "null");
    EXPECT_EQ(arrived[2].first, "up");
    EXPECT_EQ(arrived[2].second.text, "\"conectado\"");
    EXPECT_EQ(arrived[3].first, "reconnect");
    EXPECT_FALSE(arrived[3].second.ok); // status exits 3: the service set-up ran, then no poll connected
    EXPECT_EQ(fake.transcript().front(), "netbird status");
    EXPECT_EQ(fake.transcript()[1], "netbird down");
}

TEST(MeshService, ReturnsAtOnceWhileASequenceWaitsAndKeepsLaterCallsBehindIt)
{
    FakeNetbird fake;
    fake.answer_otherwise("up", { 0, "", "no peers\n" });
    Gate gate;
    auto options = fake.platform_options();
    options.sleep = [&gate](unsigned) { gate.sleep(); };
    Replies replies;
    MeshService service(create_mesh_platform(std::move(options)), 30s);

    // The event loop's calls: both must return while the first sequence is still held, or the
    // windows would freeze for its polls.
    std::promise<void> returned;
    // On a thread of its own, a call that blocks shows up as a timeout below instead of stopping
    // the test before it can open the gate.
    std::thread event_loop([&] {
        service.up("https://mesh.example", "KEY", replies.make("up"));
        // Makes `status` arrive while `up` is in its first wait, so it has a running sequence to
        // queue behind.
        gate.wait_until_held();
        service.status(replies.make("status"));
        returned.set_value();
    });
    bool const returned_while_held = returned.get_future().wait_for(60s) == std::future_status::ready;
    bool const nothing_answered_yet = replies.arrived().empty();
    // Both values above were taken while the worker was held. They are checked after the join,
    // once the thread no longer uses the locals.
    gate.open();
    event_loop.join();
    EXPECT_TRUE(returned_while_held);
    EXPECT_TRUE(nothing_answered_yet); // `status` waits behind `up`

    gate.open();
    ASSERT_TRUE(replies.wait_for(2));
    auto const arrived = replies.arrived();
    EXPECT_EQ(arrived[0].first, "up");
    // An error arrives as plain text, without the quotes that a JSON value has.
    EXPECT_EQ(arrived[0].second.text, "no peers");
    EXPECT_EQ(arrived[1].first, "status");
    EXPECT_TRUE(arrived[1].second.ok);
}

TEST(MeshService, ClosingFinishesTheRunningSequenceAndAnswersTheQueuedOnes)
{
    FakeNetbird fake;
    Gate gate;
    auto options = fake.platform_options();
    options.sleep = [&gate](unsigned) { gate.sleep(); };
    Replies replies;
    auto service = std::make_unique<MeshService>(create_mesh_platform(std::move(options)), 30s);
    service->reconnect(replies.make("reconnect"));
    ASSERT_TRUE(gate.wait_until_held());
    service->down(replies.make("down"));

    // Destroying the service blocks until the running sequence ends, and that sequence needs the
    // gate to open. On the test's own thread the destructor would wait for an `open` that is never
    // reached.
    std::thread closing([&] { service.reset(); });
    ASSERT_TRUE(replies.wait_for(1)); // the queued call, while the running one still waits
    gate.open();
    closing.join();
    ASSERT_TRUE(replies.wait_for(2));
    auto const arrived = replies.arrived();
    // The queued `down` is answered ahead of the running `reconnect`, and its command is not run
    // at all.
    EXPECT_EQ(arrived[0].first, "down");
    EXPECT_EQ(arrived[0].second.text, Reply::unanswered_text);
    EXPECT_EQ(arrived[1].first, "reconnect");
    EXPECT_FALSE(arrived[1].second.ok);
    EXPECT_EQ(fake.count("netbird down"), 0u);
}

} // namespace
