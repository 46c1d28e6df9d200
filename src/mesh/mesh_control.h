#pragma once

// The mesh commands' sequences over the NetBird command-line client. Synchronous: each call runs
// its child processes and waits in the calling thread (MeshService gives them a thread of their
// own). Nothing survives a call: each one locates the client afresh.

#include "platform/mesh_platform.h"
#include "platform/result.h"

#include <chrono>
#include <string>
#include <vector>

namespace velmora {

inline constexpr char const* mesh_connected_reply = "conectado";
inline constexpr char const* mesh_up_start_failure = "no pude ejecutar netbird: ";
inline constexpr char const* mesh_unavailable = "netbird no disponible: ";
inline constexpr char const* mesh_up_timeout = "la malla no terminó de conectar (timeout)";

class MeshControl {
public:
    // A client run still going after child_time_limit is killed and counts as one that could not
    // start: one hung client must not leave every later mesh command unanswered.
    explicit MeshControl(
        MeshPlatform& platform, std::chrono::milliseconds child_time_limit = std::chrono::seconds(120));

    // "conectado", or the first "up"'s trimmed standard error, or the timeout text. The URL and the
    // key go onto the client's command line and nowhere else.
    Result<std::string> up(std::string const& management_url, std::string const& setup_key);
    // "conectado", or the trimmed standard error of "up", empty included.
    Result<std::string> reconnect();
    // The client's status text as it printed it, whatever its exit code.
    Result<std::string> status();
    // Succeeds whenever the client ran, whatever it answered.
    Result<void> down();

    std::string locate_netbird();
    void ensure_netbird_service(std::string const& client);
    bool netbird_is_connected(std::string const& client);

private:
    Result<ProcessOutput> run_client(std::string const& client, std::vector<std::string> arguments);
    // Up to `rounds` times: ask, and on no wait 2 s; then ask once more.
    bool poll_rounds(std::string const& client, unsigned rounds);

    MeshPlatform& m_platform;
    std::chrono::milliseconds m_child_time_limit;
};

} // namespace velmora
