// Child processes for real: test_child.exe, built beside the test program, plays the child.

#include "platform/process.h"
#include "platform/process_arguments.h"
#include "platform/program_path.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"
#include "support/windows_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Every run is bounded: a deadlock fails the test instead of hanging the suite.
constexpr auto run_bound = 60s;

std::string child_path() { return test::helper_path("test_child.exe").string(); }

// The limit defaults to the common bound; a test of the time limit passes a shorter one.
Result<ProcessOutput> run_child(std::vector<std::string> arguments, std::chrono::milliseconds limit = run_bound)
{
    return run_process({ child_path(), std::move(arguments), limit });
}

// Splits at each newline and keeps empty lines, but a final newline adds no extra one: "a\n\nb\n"
// gives "a", "" and "b", and empty text gives nothing.
std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(WindowsProcess, ReportsTheExitCode)
{
    // 4096 does not fit in a byte: a code cut to its low 8 bits would come back as 0.
    for (std::uint32_t code : { 0u, 1u, 7u, 255u, 4096u }) {
        auto run = run_child({ "exit", std::to_string(code) });
        ASSERT_TRUE(run.ok()) << run.error().text;
        EXPECT_EQ(run.value().exit_code, code);
    }
}

TEST(WindowsProcess, KeepsTheBytesTheChildWroteForLossyDecoding)
{
    auto run = run_child({ "bytes" });
    ASSERT_TRUE(run.ok()) << run.error().text;
    EXPECT_EQ(run.value().standard_output, std::string("caf\xC3\xA9 \xFF\xFE end"));
    // C3 A9 is valid UTF-8 and stays; FF and FE are not, and each becomes its own replacement
    // character, EF BF BD.
    EXPECT_EQ(win::lossy_utf8(run.value().standard_output), "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD end");
    EXPECT_EQ(run.value().standard_error, "");
}

TEST(WindowsProcess, ReadsMegabytesOnBothPipesWithoutDeadlock)
{
    // 8 MiB on standard error before anything on standard output: far beyond any pipe buffer, so a
    // host that read standard output first would wait forever on a child blocked on the other pipe.
    auto run = run_child({ "flood", "8" });
    ASSERT_TRUE(run.ok()) << run.error().text;
    EXPECT_EQ(run.value().standard_error.size(), std::size_t(8) << 20);
    EXPECT_EQ(run.value().standard_output.size(), std::size_t(8) << 20);
    // Nothing but 'o' on standard output also shows that no bytes of the other pipe were mixed in.
    EXPECT_EQ(run.value().standard_output.find_first_not_of('o'), std::string::npos);
}

TEST(WindowsProcess, StandardInputIsTheNullDevice)
{
    auto run = run_child({ "stdin" });
    ASSERT_TRUE(run.ok()) << run.error().text;
    EXPECT_EQ(run.value().standard_output, "0");
}

TEST(WindowsProcess, ArgumentsArriveAsTheItemsGiven)
{
    std::vector<std::string> const items = {
        "plain",
        "with space",
        "",
        "quote \" inside",
        "trailing backslash\\",
        "C:\\path with\\",
        "\\\\server\\share",
        "tab\tin",
        "ñandú ✓ 😀",
        "--file=\"%1\"",
    };
    std::vector<std::string> arguments = { "echo" };
    arguments.insert(arguments.end(), items.begin(), items.end());
    auto run = run_child(arguments);
    ASSERT_TRUE(run.ok()) << run.error().text;

    auto const lines = lines_of(run.value().standard_output);
    // Two lines come before the items, so 10 items make 12 lines; the empty item counts because
    // lines_of keeps empty lines.
    ASSERT_EQ(lines.size(), items.size() + 2) << run.value().standard_output;
    // The child's own view: its program path and the working folder it inherited.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::u8path(lines[0]), child_path())) << lines[0];
    EXPECT_EQ(lines[1], process_working_directory());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(lines[i + 2], items[i]) << i;
}

TEST(WindowsProcess, StartFailuresSayWhy)
{
    auto bare = run_process({ test::unique_name("velmora-no-such-program"), {}, run_bound });
    ASSERT_FALSE(bare.ok());
    EXPECT_EQ(bare.error().text, "program not found");

    test::TemporaryFolder folder;
    // The folder exists and only the file is missing, which Windows reports as error 2; a missing
    // folder would be error 3.
    auto path = run_process({ (folder.path() / "absent.exe").string(), { "secret-argument" }, run_bound });
    ASSERT_FALSE(path.ok());
    EXPECT_NE(path.error().text.find(" (os error 2)"), std::string::npos) << path.error().text;
    // Arguments may hold private values, so the error text must not repeat them.
    EXPECT_EQ(path.error().text.find("secret-argument"), std::string::npos);
}

TEST(WindowsProcess, BareNamesAreFoundInTheProgramsAndTheSystemsFolders)
{
    // cmd lies in the system folder, test_child beside the test program.
    auto system_program = run_process({ "cmd", { "/c", "exit 3" }, run_bound });
    ASSERT_TRUE(system_program.ok()) << system_program.error().text;
    EXPECT_EQ(system_program.value().exit_code, 3u);

    auto own_folder = run_process({ "test_child", { "exit", "5" }, run_bound });
    ASSERT_TRUE(own_folder.ok()) << own_folder.error().text;
    EXPECT_EQ(own_folder.value().exit_code, 5u);
}

TEST(WindowsProcess, BareNamesAreNeverTakenFromTheWorkingFolder)
{
    test::TemporaryFolder folder;
    std::string const name = test::unique_name("planted");
    // A program that really starts, so a failure below comes from the lookup and not from the
    // file.
    std::filesystem::copy_file(child_path(), folder.path() / (name + ".exe"));

    std::filesystem::path const previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    auto run = run_process({ name, { "exit", "0" }, run_bound });
    // The working folder belongs to the whole process, so it is put back before the assertions,
    // which may leave the test early, and before the temporary folder goes away.
    std::filesystem::current_path(previous);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().text, "program not found");

    // The same file by its path does start.
    auto by_path = run_process({ (folder.path() / (name + ".exe")).string(), { "exit", "0" }, run_bound });
    EXPECT_TRUE(by_path.ok()) << by_path.error().text;
}

// True if the process has ended or can no longer be opened, false if it is still running when the
// time is up. The open handle keeps Windows from giving the number to another process during the
// wait.
bool process_ends_within(DWORD pid, DWORD milliseconds)
{
    win::Handle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process)
        return true; // already gone
    return WaitForSingleObject(process.get(), milliseconds) == WAIT_OBJECT_0;
}

// Tries up to 200 times, 50 ms apart, so about 10 seconds, and returns 0 if no number turned up.
// The file is opened afresh each time because it may not exist yet or still be empty.
DWORD wait_for_pid(std::filesystem::path const& file)
{
    for (int i = 0; i < 200; ++i) {
        DWORD pid = 0;
        std::ifstream stream(file);
        if (stream >> pid && pid != 0)
            return pid;
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

TEST(WindowsProcess, TimeLimitEndsTheChildWithWhatItStarted)
{
    test::TemporaryFolder folder;
    auto const pid_file = folder.path() / "grandchild.pid";
    auto const started = std::chrono::steady_clock::now();
    // The child starts a grandchild that inherits the pipes and sleeps, then sleeps itself.
    auto run = run_child({ "spawn", pid_file.string() }, 2s);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().text, process_timeout_text);
    // Far above the 2 s limit, to allow for a slow machine, yet low enough to catch a run that
    // waits on after its limit, for instance for the grandchild to close the pipes it inherited.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);

    DWORD const grandchild = wait_for_pid(pid_file);
    ASSERT_NE(grandchild, 0u);
    EXPECT_TRUE(process_ends_within(grandchild, 10'000));
}

} // namespace
} // namespace velmora
