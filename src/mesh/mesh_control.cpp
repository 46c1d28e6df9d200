/*
 * Drives the NetBird client through child processes and judges the connection by what its status
 * command prints. Connecting runs in a fixed order: locate the client, see to its service, run
 * "up", then poll until connected or out of rounds. A client that could not be run ends a command
 * with an error, whereas the exit code of "up" is not consulted. Status and down skip the service
 * step and the polling.
 */
#include "mesh/mesh_control.h"

#include "mesh/text_match.h"

namespace velmora {

namespace {

// The wait sets the length of the polls: 13 rounds are 26 s and 6 more are 12 s, the 38 s that a
// full "up" can spend waiting.
constexpr unsigned poll_wait_seconds = 2;

} // namespace

MeshControl::MeshControl(MeshPlatform& platform, std::chrono::milliseconds child_time_limit)
    : m_platform(platform)
    , m_child_time_limit(child_time_limit)
{ }

Result<ProcessOutput> MeshControl::run_client(std::string const& client, std::vector<std::string> arguments)
{
    return run_process({ client, std::move(arguments), m_child_time_limit });
}

std::string MeshControl::locate_netbird() { return m_platform.locate_client(); }

bool MeshControl::netbird_is_connected(std::string const& client)
{
    auto const run = run_client(client, { "status" });
    if (!run)
        return false;
    // Whatever the exit code: the client prints its state either way.
    auto const text = lossy_utf8(run.value().standard_output);
    // The match is case-sensitive, so "Management: Disconnected" does not pass as connected.
    return text.find("Management: Connected") != std::string::npos || text.find("Connected to") != std::string::npos;
}

void MeshControl::ensure_netbird_service(std::string const& client)
{
    auto const run = run_client(client, { "status" });
    // The service is left alone only when status exits with 0 and the platform confirms that the
    // service runs this very client; otherwise it is set up again.
    if (run && run.value().exit_code == 0 && m_platform.service_runs_client(client))
        return;
    m_platform.set_up_service(client);
}

bool MeshControl::poll_rounds(std::string const& client, unsigned rounds)
{
    for (unsigned round = 0; round < rounds; ++round) {
        if (netbird_is_connected(client))
            return true;
        m_platform.sleep_seconds(poll_wait_seconds);
    }
    // This last question covers the wait that ended the final round; with zero rounds it is the
    // only one.
    return netbird_is_connected(client);
}

Result<std::string> MeshControl::up(std::string const& management_url, std::string const& setup_key)
{
    auto const client = locate_netbird();
    ensure_netbird_service(client);

    auto const first_up = run_client(client, { "up", "--management-url", management_url, "--setup-key", setup_key });
    // Only a client that could not be run stops here. One that ran and complained still gets its
    // polls, as the connection may come up later.
    if (!first_up)
        return make_error(mesh_up_start_failure + first_up.error().text);

    if (netbird_is_connected(client) || poll_rounds(client, 13))
        return std::string(mesh_connected_reply);

    // One more plain "up" before giving up; its own outcome is not read, only the polls after it.
    (void)run_client(client, { "up" });
    if (poll_rounds(client, 6))
        return std::string(mesh_connected_reply);

    // The reason comes from the first "up", whose output was kept through all the polls; if it is
    // only white space, the timeout text stands in.
    auto const first_error = lossy_utf8(first_up.value().standard_error);
    auto const reason = trim_unicode_whitespace(first_error);
    if (reason.empty())
        return make_error(mesh_up_timeout);
    return make_error(std::string(reason));
}

Result<std::string> MeshControl::reconnect()
{
    auto const client = locate_netbird();
    ensure_netbird_service(client);

    auto const run = run_client(client, { "up" });
    if (!run)
        return make_error(mesh_unavailable + run.error().text);

    // Eight rounds allow up to 16 s of waiting, with no second "up" as in up().
    if (netbird_is_connected(client) || poll_rounds(client, 8))
        return std::string(mesh_connected_reply);

    // No replacement text when the client said nothing: the page shows what it gets.
    auto const error_text = lossy_utf8(run.value().standard_error);
    return make_error(std::string(trim_unicode_whitespace(error_text)));
}

Result<std::string> MeshControl::status()
{
    auto const run = run_client(locate_netbird(), { "status" });
    if (!run)
        return make_error(mesh_unavailable + run.error().text);
    return lossy_utf8(run.value().standard_output);
}

Result<void> MeshControl::down()
{
    auto const run = run_client(locate_netbird(), { "down" });
    if (!run)
        return make_error(mesh_unavailable + run.error().text);
    return {};
}

} // namespace velmora
