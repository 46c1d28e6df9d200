#if !defined(__linux__)
#    error "src/platform/linux/ is the Linux backend"
#endif

// The mesh control's system side on Linux. Needs at run time the NetBird client (beside the
// program or on the search path) and pkexec (package pkexec, polkit) for the service set-up; there
// is no machine-wide copy of the client and no registry here.

#include "platform/mesh_platform.h"

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace velmora {

namespace {

// pkexec's exit codes when the user dismissed the prompt or was not authorised.
constexpr std::uint32_t pkexec_dismissed = 126;
constexpr std::uint32_t pkexec_not_authorised = 127;

std::filesystem::path running_program_folder()
{
    std::error_code error;
    auto const program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return program.parent_path();
}

// A bare program name as the search path resolves it; the name itself when it is a path or found
// nowhere.
std::string on_search_path(std::string const& program)
{
    char const* search_path = std::getenv("PATH");
    if (program.find('/') != std::string::npos || search_path == nullptr)
        return program;
    std::string_view folders(search_path);
    while (true) {
        auto const end = folders.find(':');
        auto const folder = folders.substr(0, end);
        auto const candidate = std::filesystem::path(folder.empty() ? "." : std::string(folder)) / program;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return std::filesystem::absolute(candidate, error).string();
        if (end == std::string_view::npos)
            return program;
        folders.remove_prefix(end + 1);
    }
}

class LinuxMeshPlatform final : public MeshPlatform {
public:
    explicit LinuxMeshPlatform(MeshPlatformOptions options)
        : m_options(std::move(options))
    {
        if (m_options.program_folder.empty())
            m_options.program_folder = running_program_folder();
        if (!m_options.sleep)
            m_options.sleep = [](unsigned seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); };
        if (!m_options.elevate) {
            m_options.elevate = [](ProcessRequest const& request) {
                // No agent of pkexec's own: with no polkit agent in the session, a prompt on our
                // null standard input could only fail, so it fails at once. The full path is what
                // the prompt shows the user, and it keeps pkexec from searching a PATH of its own.
                ProcessRequest through_pkexec { "pkexec",
                    { "--disable-internal-agent", on_search_path(request.program) }, request.time_limit };
                through_pkexec.arguments.insert(
                    through_pkexec.arguments.end(), request.arguments.begin(), request.arguments.end());
                return run_process(through_pkexec);
            };
        }
    }

    std::string locate_client() override
    {
        if (m_options.program_folder.empty())
            return "netbird";
        auto const shipped = m_options.program_folder / "netbird";
        std::error_code error;
        if (!std::filesystem::exists(shipped, error))
            return "netbird";
        return shipped.string();
    }

    // A "status" that answers means the client's service runs; there is no registration to compare.
    bool service_runs_client(std::string const&) override { return true; }

    void set_up_service(std::string const& client) override
    {
        auto const install = m_options.elevate({ client, { "service", "install" }, m_options.child_time_limit });
        // A refused elevation ends the set-up: asking again for the second step would only nag.
        if (!install.ok() || install.value().exit_code == pkexec_dismissed
            || install.value().exit_code == pkexec_not_authorised)
            return;
        // An install that failed because the service already exists still leaves it to be started.
        (void)m_options.elevate({ client, { "service", "start" }, m_options.child_time_limit });
    }

    void sleep_seconds(unsigned seconds) override { m_options.sleep(seconds); }

private:
    MeshPlatformOptions m_options;
};

} // namespace

std::unique_ptr<MeshPlatform> create_mesh_platform(MeshPlatformOptions options)
{
    return std::make_unique<LinuxMeshPlatform>(std::move(options));
}

} // namespace velmora
