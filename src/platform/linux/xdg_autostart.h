#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// Start at logon as an XDG autostart entry: "<folder>/<app name>.desktop".

#include "platform/autostart.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

std::unique_ptr<Autostart> create_xdg_autostart(
    std::filesystem::path folder, std::string app_name, std::string program_path);

// The Exec line's value that starts `program_path` with no arguments, quoted and escaped for a
// desktop entry; none when the path cannot be written there so that the desktop starts it (a
// control character, or a "%").
std::optional<std::string> desktop_entry_exec(std::string const& program_path);

} // namespace velmora
