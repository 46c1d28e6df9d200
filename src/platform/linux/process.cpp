#if !defined(__linux__)
#    error "src/platform/linux/ is the Linux backend"
#endif

// Child processes on Linux: posix_spawn and poll from glibc (libc6), nothing else (os_error.h brings
// GLib's headers only). Each child leads a process group of its own, so a run that outlives its
// time limit is ended with everything it started; both pipes are read in one poll loop, so a child
// that fills one pipe while we wait on the other cannot stall either side.

#include "platform/process.h"

#include "platform/linux/os_error.h"
#include "platform/linux/unique_fd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;

using Fd = UniqueFd;

struct Pipe {
    Fd read_end;
    Fd write_end;
};

Result<Pipe> make_pipe()
{
    int ends[2];
    // Close-on-exec, so that a child started at the same moment by another thread inherits none.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return make_error(os_error_text(errno));
    return Pipe { Fd(ends[0]), Fd(ends[1]) };
}

class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    SpawnSetup(SpawnSetup const&) = delete;
    SpawnSetup& operator=(SpawnSetup const&) = delete;
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

std::uint32_t exit_code_of(int status)
{
    if (WIFEXITED(status))
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return 0;
}

int wait_blocking(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

// The child's status once it has ended, or nothing when it is still running.
std::optional<int> wait_without_blocking(pid_t pid)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return std::nullopt;
    return status;
}

void kill_group(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL); // in case it already left its group
}

} // namespace

Result<ProcessOutput> run_process(ProcessRequest const& request)
{
    auto out_pipe = make_pipe();
    if (!out_pipe)
        return out_pipe.error();
    auto err_pipe = make_pipe();
    if (!err_pipe)
        return err_pipe.error();

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, out_pipe.value().write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, err_pipe.value().write_end.get(), STDERR_FILENO);

    sigset_t no_signals;
    sigemptyset(&no_signals);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE); // a host that ignores SIGPIPE must not pass that on
    posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &default_signals);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    argv.reserve(request.arguments.size() + 2);
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (auto const& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int const spawn_error
        = ::posix_spawnp(&pid, request.program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    out_pipe.value().write_end.reset();
    err_pipe.value().write_end.reset();
    if (spawn_error != 0) {
        bool const bare_name = request.program.find('/') == std::string::npos;
        if (spawn_error == ENOENT && bare_name)
            return make_error("program not found");
        return make_error(os_error_text(spawn_error));
    }

    bool const limited = request.time_limit.count() > 0;
    auto const deadline = Clock::now() + request.time_limit;
    auto remaining_ms = [&]() -> int {
        auto const left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? static_cast<int>(std::min<long long>(left, 60'000)) : 0;
    };

    ProcessOutput output;
    std::array<Fd*, 2> sources { &out_pipe.value().read_end, &err_pipe.value().read_end };
    std::array<std::string*, 2> sinks { &output.standard_output, &output.standard_error };
    std::array<char, 65536> buffer;
    bool timed_out = false;

    while (sources[0]->get() >= 0 || sources[1]->get() >= 0) {
        int wait_ms = -1;
        if (limited) {
            wait_ms = remaining_ms();
            if (wait_ms == 0) {
                timed_out = true;
                break;
            }
        }
        std::array<pollfd, 2> polled {};
        for (std::size_t i = 0; i < 2; ++i)
            polled[i] = pollfd { sources[i]->get(), POLLIN, 0 };
        int const ready = ::poll(polled.data(), polled.size(), wait_ms);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            int const code = errno;
            kill_group(pid);
            wait_blocking(pid);
            return make_error(os_error_text(code));
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (polled[i].fd < 0 || polled[i].revents == 0)
                continue;
            ssize_t const count = ::read(polled[i].fd, buffer.data(), buffer.size());
            if (count > 0)
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(count));
            else if (count == 0 || (errno != EINTR && errno != EAGAIN))
                sources[i]->reset();
        }
    }

    if (!limited) {
        output.exit_code = exit_code_of(wait_blocking(pid));
        return output;
    }

    // Both pipes closed, or the time is up: wait for the exit itself within what is left.
    while (true) {
        if (auto status = wait_without_blocking(pid)) {
            // A child that ended in time but left a process of its own holding the pipes has
            // answered; what it wrote so far is its output.
            output.exit_code = exit_code_of(*status);
            return output;
        }
        if (timed_out || remaining_ms() == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(remaining_ms(), 5)));
    }
    kill_group(pid);
    wait_blocking(pid);
    return make_error(process_timeout_text);
}

} // namespace velmora
