#pragma once

// The Windows mesh platform's two halves that the tests reach directly: the start through the
// elevation prompt, and the elevated set-up that such a start runs.

#include "platform/process.h"

namespace velmora {

// The name of the elevated step (platform/elevated_step.h) that sets the client's service up.
inline constexpr char const* mesh_service_step_name = "mesh-service";

// Starts `request` with the "runas" verb of the shell (the system's elevation prompt), waits for
// the user's answer and for the process to end within the request's time limit, and gives its
// exit code; its output is not captured. A refused prompt is a failure.
Result<ProcessOutput> run_as_administrator(ProcessRequest const& request);

// The elevated set-up: takes nothing from outside but this program's own path and ProgramData.
// Stops the service, waits 3 s, makes the machine-wide copy folder (changeable by Administrators
// and SYSTEM only, emptied of anything it held) and copies the client beside this program and its
// wintun.dll into it, then has that copy uninstall, install and start the service. With no client
// beside this program the bare "netbird" does those three steps. Gives 0, or 1 when no copy could
// be had (nothing is installed then).
int set_up_mesh_service_elevated();

} // namespace velmora
