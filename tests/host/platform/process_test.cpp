/*
 * Runs real children through run_process and checks what comes back: arguments, both output
 * streams, exit codes, start failures and time limits. Most tests go through run_shell, which
 * hands a script to /bin/sh with a limit of 30 s unless told otherwise. A run gives either an
 * output with its exit code or an error with a text, so tests look at ok() before they read the
 * value. Captured output stays raw bytes; lossy_utf8, tested last, turns such bytes into valid
 * text.
 */
#include "platform/process.h"

#include "support/fake_netbird.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::TempFolder;

// Every run here is bounded, so a fault that would hang fails the test instead.
Result<ProcessOutput> run_shell(
    std::string const& script, std::vector<std::string> arguments = {}, std::chrono::milliseconds limit = 30s)
{
    // With -c the shell takes the word after the script as $0, so "sh" fills that place and the
    // arguments start at $1; without it the first one would be missing from "$@".
    std::vector<std::string> all { "-c", script, "sh" };
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run_process({ "/bin/sh", all, limit });
}

TEST(RunProcess, PassesEachArgumentAsOneItemAndGivesTheNullDeviceAsInput)
{
    // `cat` would wait for ever on an inherited terminal or pipe.
    auto const run
        = run_shell("cat; printf '[%s]' \"$@\"", { "a b", "", "it's", "\"q\"", "tab\there", "ñandú", "$HOME" });
    ASSERT_TRUE(run.ok()) << run.error().text;
    EXPECT_EQ(run.value().standard_output, "[a b][][it's][\"q\"][tab\there][ñandú][$HOME]");
    EXPECT_EQ(run.value().standard_error, "");
    EXPECT_EQ(run.value().exit_code, 0u);
}

TEST(RunProcess, ReadsMegabytesOnBothPipesWithoutStalling)
{
    // Standard error first and whole: a reader that waited on standard output alone would block the
    // child on a full pipe for ever.
    auto const run = run_shell("head -c 5000000 /dev/zero | tr '\\0' e >&2; head -c 3000000 /dev/zero | tr '\\0' o; "
                               "printf tail >&2");
    ASSERT_TRUE(run.ok()) << run.error().text;
    // 5000000 times "e" plus the four bytes of "tail". Offset 4999998 is two bytes before the
    // tail, so the substring shows that the later write follows the first without a gap.
    EXPECT_EQ(run.value().standard_error.size(), 5000004u);
    EXPECT_EQ(run.value().standard_error.substr(4999998), "eetail");
    EXPECT_EQ(run.value().standard_output.size(), 3000000u);
}

TEST(RunProcess, ReportsExitCodes)
{
    struct Case {
        char const* script;
        std::uint32_t code;
    };
    // A child ended by a signal is reported as a shell would do it, 128 plus the signal number:
    // KILL is 9, which gives 137, and TERM is 15, which gives 143.
    for (auto const& c : { Case { "exit 0", 0 }, Case { "exit 7", 7 }, Case { "exit 255", 255 },
             Case { "kill -KILL $$", 128 + SIGKILL }, Case { "kill -TERM $$", 128 + SIGTERM } }) {
        auto const run = run_shell(c.script);
        ASSERT_TRUE(run.ok()) << c.script << ": " << run.error().text;
        EXPECT_EQ(run.value().exit_code, c.code) << c.script;
    }
}

TEST(RunProcess, StartFailuresCarryTheSystemText)
{
    TempFolder folder;
    auto const not_executable = folder.path() / "plain.txt";
    std::ofstream(not_executable) << "text";
    velmora::testing::ScopedSearchPath empty_path(folder.path().string());

    struct Case {
        std::string program;
        std::string text;
    };
    // A bare name that is not found has its own text, while a full path gives the system's message
    // and number. The texts are compared whole, so the argument must not turn up in them.
    for (auto const& c : { Case { "velmora-no-such-program", "program not found" },
             Case { (folder.path() / "missing").string(), "No such file or directory (os error 2)" },
             Case { not_executable.string(), "Permission denied (os error 13)" } }) {
        auto const run = run_process({ c.program, { "secret-argument" }, 10s });
        ASSERT_FALSE(run.ok()) << c.program;
        EXPECT_EQ(run.error().text, c.text) << c.program;
    }
}

// Polls for about two seconds, because a killed process may take a moment to go. An unreadable
// stat file counts as gone. The state is read as the third word, which holds for program names
// without spaces, such as sleep.
bool process_gone(pid_t pid)
{
    // Killed and reaped, or killed and waiting for a reaper that a test container may not have.
    for (int i = 0; i < 200; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pid_text, name, state;
        if (!(stat >> pid_text >> name >> state) || state == "Z")
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(RunProcess, KillsAChildThatOutlivesItsTimeLimitWithWhatItStarted)
{
    TempFolder folder;
    auto const pid_file = folder.path() / "pid";
    auto const started = std::chrono::steady_clock::now();
    // The shell notes the id of its background sleep and then waits, so the limit strikes while
    // both run. The sleep has inherited the output pipes: if the shell alone were killed, they
    // would stay open for the whole minute.
    auto const run = run_shell("sleep 60 & echo $! > \"$1\"; echo partial; wait", { pid_file.string() }, 300ms);
    auto const took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().text, process_timeout_text);
    EXPECT_LT(took, 20s); // not the grandchild's minute
    pid_t grandchild = 0;
    std::ifstream(pid_file) >> grandchild;
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(process_gone(grandchild));
}

TEST(RunProcess, BoundsAChildThatClosedItsPipesButKeepsRunning)
{
    // Both pipes reach their end at once here, so the end of output must not be taken for the end
    // of the child; the limit has to cover the wait for its exit too.
    auto const run = run_shell("exec >/dev/null 2>&1; sleep 60", {}, 300ms);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().text, process_timeout_text);
}

TEST(RunProcess, KeepsTheBytesAsWrittenForLossyDecoding)
{
    auto const run = run_shell("printf 'ok \\377\\342\\202 end'");
    ASSERT_TRUE(run.ok()) << run.error().text;
    EXPECT_EQ(run.value().standard_output, "ok \xFF\xE2\x82 end");
    EXPECT_EQ(lossy_utf8(run.value().standard_output), "ok \uFFFD\uFFFD end");
}

// A maximal part is the longest run that could still begin a valid sequence. E2 82 is one, so two
// bytes give one replacement. E0 80 is not, because E0 needs A0 or higher after it, so E0 80 80
// gives three.
TEST(LossyUtf8, ReplacesEachMaximalInvalidPart)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    std::string const r = "\uFFFD";
    for (auto const& c : {
             Case { "plain ñandú €𝄞", "plain ñandú €𝄞" },
             Case { "\xFF", r },
             Case { "a\xE2\x82z", "a" + r + "z" }, // truncated: one replacement, the next byte kept
             Case { "\xE2\x82", r }, // truncated at the end
             Case { "\xC0\xAF", r + r }, // overlong
             Case { "\xE0\x80\x80", r + r + r }, // overlong three-byte form
             Case { "\xED\xA0\x80", r + r + r }, // a surrogate
             Case { "\xF4\x90\x80\x80", r + r + r + r }, // beyond U+10FFFF
             Case { "\x80\x80", r + r }, // continuation bytes alone
             Case { std::string("nul\0in", 6), std::string("nul\0in", 6) },
         }) {
        EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
    }
}

} // namespace
