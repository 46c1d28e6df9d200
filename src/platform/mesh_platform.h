#pragma once

// What the mesh control needs from the system beyond running the client: where the client is,
// whether its installed service is the one that client runs, the elevated set-up of that service,
// and waiting. Windows keeps a machine-wide copy of the client and reads the service's registry
// key; Linux uses the client beside the program (else `netbird` on the search path) and trusts a
// "status" that answers.

#include "platform/process.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

// One thread at a time: the mesh service calls it from its own worker, one sequence after another.
// set_up_service and sleep_seconds block that thread for as long as they take, which is why they
// are never called on the loop thread.
class MeshPlatform {
public:
    virtual ~MeshPlatform() = default;

    // The client program every mesh child run starts: a full path, or the bare name "netbird".
    // Never fails.
    virtual std::string locate_client() = 0;

    // Asked only after the client's "status" exited with 0: whether the installed service also runs
    // this client and is not disabled.
    virtual bool service_runs_client(std::string const& client) = 0;

    // Installs and starts the client's service with administrator rights, waiting for the user's
    // answer and for the set-up to end. Every failure, a refused elevation included, is ignored:
    // the caller goes on either way.
    virtual void set_up_service(std::string const& client) = 0;

    virtual void sleep_seconds(unsigned seconds) = 0;
};

struct MeshPlatformOptions {
    // Where the program file lies; empty: the running program's own folder.
    std::filesystem::path program_folder;
    // Waits; empty: the real clock.
    std::function<void(unsigned seconds)> sleep;
    // Runs one command with administrator rights and waits for it; empty: the system's own prompt.
    std::function<Result<ProcessOutput>(ProcessRequest const&)> elevate;
    // Every child run of the set-up is bounded by this.
    std::chrono::milliseconds child_time_limit { std::chrono::seconds(120) };
    // Windows: the full name of the client's service key, such as
    // "HKEY_CURRENT_USER\Software\Tests\netbird" (tests use a key of their own; the roots
    // HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are known); empty: the real service's. Unused on Linux.
    std::string service_key;
};

std::unique_ptr<MeshPlatform> create_mesh_platform(MeshPlatformOptions options = {});

} // namespace velmora
