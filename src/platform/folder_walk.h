#pragma once

// A depth-first walk over the files below one folder, shared by the program lists of every system.

#include <filesystem>
#include <functional>

namespace velmora {

// Calls on_file for every entry below folder that is not a folder, depth first: a sub-folder is
// walked at once, before its folder's later entries, which come in the order the system lists them.
// Links to folders are followed, except one that leads back into a folder still being walked.
// Folders that cannot be listed and entries that cannot be read are skipped silently.
void walk_folder_depth_first(
    std::filesystem::path const& folder, std::function<void(std::filesystem::path const&)> const& on_file);

} // namespace velmora
