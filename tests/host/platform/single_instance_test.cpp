/*
 * Covers the hand-over between two starts of the program: the first gets a listener on a Unix
 * socket, and a later one passes its HandOver there and gets none. The first two tests check the
 * message encoding alone; the others use real sockets in the fixture's folder, through claim. The
 * callback may come on another thread, so what it shares with the test is guarded by a mutex, and
 * the test waits on a condition variable.
 */
#include "platform/single_instance.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace velmora;

TEST(HandOverMessage, ArgumentsRoundTripAsBytes)
{
    std::string binary;
    for (int c = 0; c < 256; ++c)
        binary.push_back(static_cast<char>(c));
    // The binary string holds all 256 byte values, NUL included, so no byte is free to act as a
    // bare separator. Empty arguments, an empty list and a 4 MiB argument must survive as well.
    HandOver cases[] = {
        { { "/usr/bin/velmora" }, "/home/u" },
        { { "velmora", "--file", "", "--action", "summarize" }, "" },
        { { "velmora", binary, "\xFF\xFE", "$(rm -rf ~); `id`" }, binary },
        { { "velmora", std::string(4 * 1024 * 1024, 'x') }, "/tmp" },
        { {}, "/" },
    };
    for (auto const& hand_over : cases)
        EXPECT_EQ(decode_hand_over(encode_hand_over(hand_over)), hand_over);
}

TEST(HandOverMessage, DamagedMessagesAreRefused)
{
    std::string good = encode_hand_over({ { "velmora", "--file", "/a" }, "/home" });
    std::string lying_count = good;
    lying_count[18] = '\x7F'; // the first byte of the count, right after the magic
    // Besides plain garbage: one byte short, one byte too many, a count that does not fit the
    // items, and the magic followed by four FF bytes with no items at all.
    std::vector<std::string> damaged = {
        "",
        "hello",
        good.substr(0, good.size() - 1),
        good + "x",
        lying_count,
        "VELMORA-HANDOVER-1\xFF\xFF\xFF\xFF",
    };
    for (auto const& message : damaged)
        EXPECT_FALSE(decode_hand_over(message).has_value());
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process share the name, so TearDown has to remove the folder.
        m_folder = fs::temp_directory_path() / ("velmora-instance-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Instance name and folder are fixed, so two claims in one test compete for the same socket,
    // test.instance.sock in m_folder.
    Result<InstanceClaim> claim(
        HandOver const& start, HandOverCallback callback = [](HandOver) {})
    {
        return claim_single_instance("test.instance", start, std::move(callback), m_folder.string());
    }

    fs::path m_folder;
};

TEST_F(SingleInstance, ALaterStartHandsItsArgumentsToTheFirstAndIsDone)
{
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<HandOver> received;
    // The mutex, the condition variable and the list are declared before the claim, so the
    // listener it holds is destroyed before the things its callback uses.
    auto first = claim({ { "velmora" }, "/" }, [&](HandOver hand_over) {
        std::lock_guard lock(mutex);
        received.push_back(std::move(hand_over));
        arrived.notify_all();
    });
    ASSERT_TRUE(first.ok()) << first.error().text;
    ASSERT_TRUE(first.value().listener);

    HandOver hostile { { "velmora", "--file", std::string("\x00\x01\xFF", 3), std::string(1 << 20, 'A') }, "/w d" };
    auto second = claim(hostile);
    ASSERT_TRUE(second.ok()) << second.error().text;
    EXPECT_FALSE(second.value().listener);

    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !received.empty(); }));
    EXPECT_EQ(received.front(), hostile);
}

TEST_F(SingleInstance, AStaleSocketOfACrashedInstanceDoesNotBlockANewStart)
{
    // A socket file nobody listens on, as a killed instance leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    auto path = (m_folder / "test.instance.sock").string();
    // copy writes no terminator; the zeroed address supplies it.
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // bind created the file and closing the descriptor does not remove it, so the path is still
    // taken.
    ASSERT_TRUE(fs::exists(path));

    auto start = claim({ { "velmora" }, "/" });
    ASSERT_TRUE(start.ok()) << start.error().text;
    EXPECT_TRUE(start.value().listener);

    // And once the first one ends, the next start is the first again.
    start.value().listener.reset();
    auto next = claim({ { "velmora" }, "/" });
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE(next.value().listener);
}

TEST_F(SingleInstance, GarbageOnTheSocketIsIgnoredAndTheListenerKeepsServing)
{
    int calls = 0;
    std::mutex mutex;
    std::condition_variable arrived;
    auto first = claim({ { "velmora" }, "/" }, [&](HandOver) {
        std::lock_guard lock(mutex);
        ++calls;
        arrived.notify_all();
    });
    ASSERT_TRUE(first.ok());

    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    auto path = (m_folder / "test.instance.sock").string();
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::write(fd, "not a hand-over", 15), 15);
    ::shutdown(fd, SHUT_WR);
    char ack = 0;
    // A result of 0 means the other side closed without sending a byte. The test could still read
    // here, as only its writing half was shut down.
    EXPECT_EQ(::read(fd, &ack, 1), 0) << "garbage was acknowledged";
    ::close(fd);

    auto second = claim({ { "velmora", "--action", "ask" }, "/" });
    ASSERT_TRUE(second.ok());
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return calls > 0; }));
    // The garbage was dealt with before the second claim, so a callback for it would have made
    // this 2.
    EXPECT_EQ(calls, 1);
}

} // namespace
