#pragma once

// The Windows mesh platform's two halves, the program's own and its elevated start's, and what
// they share; the tests reach the start through the elevation prompt and the elevated set-up
// directly.

#include "platform/process.h"

#include <filesystem>
#include <string>

namespace velmora {

namespace mesh_windows {

inline constexpr wchar_t const* client_file = L"netbird.exe";
inline constexpr wchar_t const* driver_file = L"wintun.dll";

// The folder of the machine-wide copy: ProgramData ("C:\ProgramData" when it is missing or not
// valid Unicode), then "Velmora" and "netbird".
std::filesystem::path copy_folder();

// The running program file; empty when the system cannot tell.
std::filesystem::path running_program_path();

// A file (following links), not a folder.
bool is_file(std::filesystem::path const& path);

// A path as the UTF-8 text the rest of the program speaks.
std::string path_text(std::filesystem::path const& path);

} // namespace mesh_windows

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
