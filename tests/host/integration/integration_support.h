/*
 * Starts programs for the integration tests, keeps their files apart and reads back what they did.
 * A Sandbox makes a temporary folder and builds an environment pointing into it; a Child runs one
 * program with that environment and ends it when it goes out of scope. Tests then poll with
 * wait_until, usually on the log that served turns into request paths. A Sandbox should outlive
 * the children writing under it, since its destructor deletes the folder.
 */
#pragma once

// What every test under Xvfb needs around the programs it starts: a private home for their
// folders, the children themselves with a time limit on every wait, and the requests the probe's
// pages made, read back from its log.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmora::integration {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A file that does not exist yet reads as empty text, so a test can poll a log before its program
// has created it.
inline std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string percent_decode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape cut off at the end, such as "%4", is copied as it stands. A complete one must
        // hold hex digits, because std::stoi throws when it finds none.
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

inline bool wait_until(std::function<bool()> const& done, std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    // One last look after the deadline catches a condition met during the final sleep, and gives a
    // limit of zero one check.
    return done();
}

// A private home for one test's children: runtime folder (0700), data, cache, logs.
struct Sandbox {
    Sandbox()
    {
        char pattern[] = "/tmp/velmora-it-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "runtime");
        // Set explicitly because the mode of a newly created folder depends on the umask.
        fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    // The web engine's helper processes outlive a killed program by a moment and may still be
    // writing their caches here.
    ~Sandbox()
    {
        std::error_code error;
        wait_until(
            [&] {
                fs::remove_all(root, error);
                return !error;
            },
            10s);
    }

    std::vector<std::string> environment(std::string const& probe_log) const
    {
        std::vector<std::string> env;
        for (char** item = environ; *item; ++item) {
            std::string_view entry(*item);
            // Inherited settings of these two families are dropped so that the user's own folders
            // and options do not reach the child. The rest passes through, including DISPLAY,
            // which the child needs to find the same X server.
            if (!entry.starts_with("XDG_") && !entry.starts_with("VELMORA_"))
                env.emplace_back(entry);
        }
        env.push_back("XDG_RUNTIME_DIR=" + (root / "runtime").string());
        env.push_back("XDG_DATA_HOME=" + (root / "data").string());
        env.push_back("XDG_CACHE_HOME=" + (root / "cache").string());
        env.push_back("NO_AT_BRIDGE=1");
        if (!probe_log.empty())
            env.push_back("VELMORA_PROBE_LOG=" + probe_log);
        return env;
    }

    fs::path root;
};

// Owns one process: it is reaped exactly once, either by wait or by stop, and m_pid is -1 from
// then on. Copying is deleted because two owners would signal and reap the same pid.
class Child {
public:
    Child(std::string program, std::vector<std::string> arguments, std::vector<std::string> environment,
        fs::path stderr_file, fs::path working_directory = "/")
        : m_stderr(std::move(stderr_file))
    {
        // The pointer arrays borrow from these strings, so the storage has to be complete before
        // the first pointer is taken; growing it later could leave them dangling.
        std::vector<std::string> argv_storage { program };
        argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (auto& a : argv_storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The actions run in the order added, before the program is loaded. A relative stderr path
        // is therefore resolved in the parent's folder, but a relative program path in the new
        // one.
        posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
        int error = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // A non-fatal check, since gtest's fatal ones cannot be used in a constructor. After a
        // failed start, wait returns nothing at once and stop does nothing.
        EXPECT_EQ(error, 0) << "cannot start " << program;
        if (error != 0)
            m_pid = -1;
    }
    Child(Child const&) = delete;
    ~Child() { stop(); }

    // The exit code, or nothing when it did not end in time (it is then killed).
    std::optional<int> wait(std::chrono::milliseconds limit)
    {
        if (m_status)
            return m_status;
        auto deadline = Clock::now() + limit;
        while (m_pid > 0) {
            int status = 0;
            pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_pid = -1;
                // Death by signal is reported the way a shell does it: SIGKILL, 9, becomes 137.
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return m_status;
            }
            // Checked after waitpid, so wait(0ms) still collects a child that has already ended.
            // One still running is stopped, which makes such a call fit only for the end of a
            // test.
            if (Clock::now() > deadline) {
                stop();
                return std::nullopt;
            }
            std::this_thread::sleep_for(50ms);
        }
        return m_status;
    }

    void stop(int signal = SIGTERM)
    {
        // Also protects the kill below: a pid of 0 or -1 would signal a whole group of processes
        // instead of one child.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, signal);
        int status = 0;
        // Allows about 5 seconds (100 times 50 ms) for an orderly end. If the child is reaped
        // here, the next waitpid returns -1 rather than 0, and the SIGKILL is skipped.
        for (int i = 0; i < 100 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(50ms);
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    std::string stderr_text() const { return read_file(m_stderr); }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid { -1 };
    std::optional<int> m_status;
    fs::path m_stderr;
};

// What the probe served, percent-decoded, one request a line.
inline std::vector<std::string> served(fs::path const& log)
{
    std::vector<std::string> paths;
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("served ")) {
            // The last " as " ends the path, and decoding comes after the cut: "served /a%20b as
            // text/html" yields "/a b".
            auto end = line.rfind(" as ");
            paths.push_back(percent_decode(line.substr(7, end - 7)));
        }
    }
    return paths;
}

inline bool has_line_starting(std::vector<std::string> const& lines, std::string const& prefix)
{
    // A plain prefix match: "/seen/1" also accepts "/seen/10", so a prefix needs a closing slash
    // where that matters.
    return std::any_of(lines.begin(), lines.end(), [&](auto const& line) { return line.starts_with(prefix); });
}

} // namespace velmora::integration
