#pragma once

// The Start Menu's program list: shortcut files below two roots. Plain file-system logic, so it is
// built (and tested) on every system, although only the Windows backend lists programs this way.

#include "platform/app_source.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace velmora {

// Appends the shortcuts (".lnk" in any letter case) found below folder, depth first in the order the
// system lists each folder. Links to folders are followed, except one that leads back into a folder
// being walked. A folder that cannot be listed adds nothing.
void walk_start_menu_dir(std::filesystem::path const& folder, std::vector<AppEntry>& entries);

// Both roots in order: the machine-wide Start Menu below `ProgramData`, then the user's below
// `APPDATA`; a root whose variable is unset or not valid UTF-8 is left out.
std::vector<AppEntry> collect_start_menu_apps(
    std::optional<std::string> const& program_data, std::optional<std::string> const& app_data);

// The Programs folder of a Start Menu below one of the two variables' values.
std::filesystem::path start_menu_programs_folder(std::string const& base);

} // namespace velmora
