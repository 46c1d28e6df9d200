#pragma once

// The Windows side of the mesh control as pure decisions and texts, so they are tested on every
// system: the machine-wide copy of the client, the test on the service's registry key, the set-up
// script and its elevated start through PowerShell. The Windows backend supplies the reads, the
// files and the child runs around them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr char const* windows_setup_script_name = "velmora_netbird_setup.bat";

// The folder of the machine-wide copy: `ProgramData` (nothing when the variable is missing or not
// valid Unicode) joined with "Velmora" and "netbird".
std::string windows_copy_folder(std::optional<std::string> const& program_data);

// The client every mesh command runs: the copy in copy_folder, refreshed from the one shipped in
// program_folder when missing or of another size (a copy of the same size counts as up to date);
// the shipped one when no copy can be had; the bare "netbird" when none is shipped. wintun.dll is
// copied beside it every time, its failure ignored. An empty program_folder means the program's own
// path could not be had.
std::string locate_with_machine_copy(
    std::filesystem::path const& program_folder, std::filesystem::path const& copy_folder);

enum class RegistryType { string, expand_string, multi_string, dword, dword_big_endian, other };

struct RegistryValue {
    RegistryType type { RegistryType::other };
    std::vector<std::uint8_t> data; // as stored: UTF-16LE for the text types
};

// What could be read of HKLM "SYSTEM\CurrentControlSet\Services\netbird".
struct NetbirdServiceKey {
    bool opened { false };
    std::optional<RegistryValue> image_path; // "ImagePath"
    std::optional<RegistryValue> start; // "Start"
};

// Whether the service, after a "status" that exited 0, runs this client and is enabled: always for
// the bare name and for a key that cannot be opened; otherwise when "ImagePath" (any text type, not
// expanded) contains the client ignoring letter case and "Start" is not 4 (disabled). A missing or
// non-text "ImagePath" counts as empty; only a 4-byte DWORD (either byte order) counts as a "Start".
bool windows_service_runs_client(std::string_view client, NetbirdServiceKey const& key);

// The six CRLF-ended lines of the set-up script: stop the service, pause 3 s, then uninstall,
// install and start it with the quoted client.
std::string windows_setup_script(std::string_view client);

// The arguments of `powershell` that run the script elevated, hidden and waited for; single quotes
// in the path are doubled so the path stays one PowerShell string.
std::vector<std::string> windows_elevation_arguments(std::string_view script_path);

} // namespace velmora
