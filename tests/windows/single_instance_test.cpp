/*
 * Checks how a first start claims a per-user name and how later starts pass it their command line
 * and working directory over a named pipe. A claim that comes back with a listener is the first
 * instance; one without has handed over. The fixture gives a test its own identifier, and a
 * mutex-guarded collector, passed as the first claim's callback, is waited on before what arrived
 * is compared. One test goes around the claim to write raw bytes into the pipe, and another starts
 * a separate process. The collector is declared before the claim that uses it, so the listener is
 * destroyed first.
 */
#include "platform/single_instance.h"

#include "support/windows_test_support.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sddl.h>
#include <string>
#include <vector>

namespace {

using namespace velmora;

std::string utf8(std::wstring const& wide)
{
    // With no output buffer the call only returns the byte count. The length is passed explicitly,
    // so no terminator is counted: one wide "ñ" gives 2 bytes. Empty input yields 0 and so an
    // empty string.
    int const size
        = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring user_sid()
{
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    // The call without a buffer is meant to fail and leave the needed byte count in size. A SID
    // varies in length and lies in the same buffer as the TOKEN_USER that points to it, so
    // sizeof(TOKEN_USER) would be too small.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    ::CloseHandle(token);
    wchar_t* text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
    // The system allocated this text, so it is copied before LocalFree releases it.
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

// Collects what reaches the first instance's listener.
class Received {
public:
    HandOverCallback callback()
    {
        // The lambda keeps a bare pointer to this object, so the object must outlive the listener
        // that holds the callback. Calls come from the listener's thread, hence the lock around
        // the vector.
        return [this](HandOver hand_over) {
            std::lock_guard lock(m_mutex);
            m_hand_overs.push_back(std::move(hand_over));
            m_arrived.notify_all();
        };
    }

    // Waits for the count to reach `count`, then a little more so a stray extra call shows.
    std::vector<HandOver> wait_for(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Running out of time is not reported here: the list is returned short, and the caller's
        // size check fails instead of the test hanging.
        m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_hand_overs.size() >= count; });
        // This wait normally runs its full 200 ms. For a count of 1 it ends early only if a second
        // hand-over arrives, which then shows in the returned copy.
        m_arrived.wait_for(lock, std::chrono::milliseconds(200), [&] { return m_hand_overs.size() > count; });
        return m_hand_overs;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<HandOver> m_hand_overs;
};

class SingleInstance : public ::testing::Test {
protected:
    // A name of this test run alone, so parallel or leftover runs never meet.
    std::string const m_identifier = velmora::test::unique_name("velmora.instance");

    // Acts as one start of the program under the fixture's identifier. The default callback drops
    // what it gets, for claims whose deliveries the test does not look at.
    Result<InstanceClaim> claim(
        HandOver const& start, HandOverCallback callback = [](HandOver) {})
    {
        return claim_single_instance(m_identifier, start, std::move(callback));
    }

    std::wstring pipe_name() const
    {
        // Widening character by character is enough because the identifier is plain ASCII: the
        // prefix, digits and hyphens. The result looks like
        // \\.\pipe\velmora.instance-1234-1.S-1-5-21-..., and must match the name the listener
        // serves.
        return L"\\\\.\\pipe\\" + std::wstring(m_identifier.begin(), m_identifier.end()) + L"." + user_sid();
    }
};

TEST_F(SingleInstance, ALaterStartHandsItsArgumentsToTheFirstAndIsDone)
{
    Received received;
    auto first = claim({ { "velmora.exe" }, "C:\\" }, received.callback());
    ASSERT_TRUE(first.ok()) << first.error().text;
    ASSERT_TRUE(first.value().listener);

    // Each argument strains the transfer differently. The explicit length 3 keeps the leading NUL,
    // \xFF is never valid in UTF-8, and the last argument is 1,048,576 bytes long, so the message
    // cannot depend on terminators, valid text or small sizes.
    HandOver const hostile { { "C:\\Program Files\\Velmora\\velmora.exe", "--file", std::string("\x00\x01\xFF", 3),
                                 "\"; & del *", std::string(1 << 20, 'A') },
        "C:\\Users\\O'Brien\\Año nuevo" };
    auto second = claim(hostile);
    ASSERT_TRUE(second.ok()) << second.error().text;
    EXPECT_FALSE(second.value().listener);

    auto const hand_overs = received.wait_for(1);
    ASSERT_EQ(hand_overs.size(), 1u);
    EXPECT_EQ(hand_overs.front(), hostile);

    // A third start is handed over the same way: the listener serves one start after another.
    HandOver const third { { "velmora.exe", "--action", "ask" }, "D:\\" };
    auto again = claim(third);
    ASSERT_TRUE(again.ok()) << again.error().text;
    EXPECT_FALSE(again.value().listener);
    // The collector never forgets, so the count is the total so far: 2 means the earlier hand-over
    // plus this one, and back() is the newest.
    EXPECT_EQ(received.wait_for(2).back(), third);
}

TEST_F(SingleInstance, WhenTheFirstEndsTheNextStartIsTheFirstAgain)
{
    auto first = claim({ { "velmora.exe" }, "C:\\" });
    ASSERT_TRUE(first.ok()) << first.error().text;
    ASSERT_TRUE(first.value().listener);
    first.value().listener.reset(); // stops its thread and frees both names

    Received received;
    // The same identifier yields a listener here only because the reset above released it. Were
    // the first still serving, this claim would hand over to it and return none.
    auto next = claim({ { "velmora.exe" }, "C:\\" }, received.callback());
    ASSERT_TRUE(next.ok()) << next.error().text;
    ASSERT_TRUE(next.value().listener);
    auto later = claim({ { "velmora.exe", "--action", "ask" }, "C:\\" });
    ASSERT_TRUE(later.ok()) << later.error().text;
    EXPECT_FALSE(later.value().listener);
    EXPECT_EQ(received.wait_for(1).size(), 1u);
}

TEST_F(SingleInstance, DamagedMessagesAreIgnoredAndTheListenerKeepsServing)
{
    Received received;
    auto first = claim({ { "velmora.exe" }, "C:\\" }, received.callback());
    ASSERT_TRUE(first.ok()) << first.error().text;

    // Puts a four-byte little-endian length before the message; 5 becomes 05 00 00 00. The length
    // is a separate parameter so that a case can state one that does not fit its message.
    auto framed = [](std::string const& message, std::uint32_t length) {
        std::string out;
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((length >> shift) & 0xFF));
        return out + message;
    };
    std::string const valid = encode_hand_over({ { "velmora.exe" }, "C:\\" });
    struct Case {
        char const* name;
        std::string bytes;
        bool complete; // the listener has all it will get, and must answer by hanging up
    };
    for (auto const& c : {
             // Without a frame, the first four bytes "not " read as a length of 0x20746F6E, about
             // 544 million, far beyond the 64 MiB bound that a later case exceeds by one.
             Case { "no frame at all", "not a hand-over", true },
             Case { "a frame around no hand-over", framed("hello", 5), true },
             Case {
                 "a hand-over with a byte missing", framed(valid.substr(0, valid.size() - 1), valid.size() - 1), true },
             Case { "a length beyond the bound", framed("", 64 * 1024 * 1024 + 1), true },
             Case { "a length longer than what comes", framed(valid, valid.size() + 10), false },
             Case { "nothing", "", false },
         }) {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        // Another try is needed when no pipe instance is free at the moment of opening, for
        // instance while the listener still finishes with the previous client. WaitNamedPipeW
        // alone reserves nothing, so the open can still fail after it succeeds.
        for (int i = 0; pipe == INVALID_HANDLE_VALUE && i < 100; ++i) {
            ::WaitNamedPipeW(pipe_name().c_str(), 100);
            pipe = ::CreateFileW(
                pipe_name().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        }
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << c.name << ": " << ::GetLastError();
        DWORD written = 0;
        if (!c.bytes.empty())
            ::WriteFile(pipe, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &written, nullptr);
        // In the incomplete cases the listener may still be waiting for bytes, and reading here
        // would leave both sides waiting. Closing the handle tells it that no more will come.
        if (c.complete) {
            char ack = 0;
            DWORD got = 0;
            // A hang-up makes the read fail or return no bytes; a byte received would mean the
            // damaged message was accepted.
            EXPECT_FALSE(::ReadFile(pipe, &ack, 1, &got, nullptr) && got > 0) << c.name << ": acknowledged";
        }
        ::CloseHandle(pipe);
    }

    HandOver const good { { "velmora.exe", "--action", "ask" }, "C:\\" };
    auto second = claim(good);
    ASSERT_TRUE(second.ok()) << second.error().text;
    EXPECT_FALSE(second.value().listener);
    // The collector has been attached since before the damaged messages, so exactly one entry also
    // proves that none of them reached the callback.
    auto const hand_overs = received.wait_for(1);
    ASSERT_EQ(hand_overs.size(), 1u);
    EXPECT_EQ(hand_overs.front(), good);
}

// A second start for real: the helper program claims the same name from a process of its own, with
// its own working directory, and must end with 0 after the first instance took its command line.
TEST_F(SingleInstance, ASecondProgramStartHandsOverAndExitsWithZero)
{
    Received received;
    auto first = claim({ { "velmora.exe" }, "C:\\" }, received.callback());
    ASSERT_TRUE(first.ok()) << first.error().text;

    velmora::test::TemporaryFolder folder;
    std::wstring const working = (folder.path() / L"velmora start \u00f1").native();
    ::CreateDirectoryW(working.c_str(), nullptr);

    std::wstring const helper = velmora::test::helper_path("velmora_instance_helper.exe").native();
    std::wstring const identifier(m_identifier.begin(), m_identifier.end());
    // The quoted helper path becomes the first argument, and the inner quotes keep the path with a
    // space in one piece. The string is not const because CreateProcessW may write to the command
    // line it is given.
    std::wstring command = L"\"" + helper + L"\" " + identifier + L" --file \"C:\\a b\\ñ.txt\" --action summarize";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(::CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
        working.c_str(), &startup, &process))
        << ::GetLastError();
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0) << "the second start did not end";
    // Starts at a value other than 0, so a failed query cannot pass for a successful exit.
    DWORD exit_code = 99;
    ::GetExitCodeProcess(process.hProcess, &exit_code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(exit_code, 0u);

    auto const hand_overs = received.wait_for(1);
    ASSERT_EQ(hand_overs.size(), 1u);
    EXPECT_EQ(hand_overs.front().arguments,
        (std::vector<std::string> { utf8(helper), m_identifier, "--file", "C:\\a b\\ñ.txt", "--action", "summarize" }));
    EXPECT_EQ(hand_overs.front().working_directory, utf8(working));
}

} // namespace
