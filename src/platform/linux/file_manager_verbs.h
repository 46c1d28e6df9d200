#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// The verbs as the desktop's file managers read them, all below one data folder (the user's is
// "$XDG_DATA_HOME", or "~/.local/share" without it):
// - applications/velmora-<action>.desktop: one desktop entry a verb, offered for every file by the
//   file managers that list the programs for a file from the user's applications folder;
// - nautilus/scripts/Velmora/<menu text>: a script a verb, the "Scripts" submenu of GNOME Files;
// - nemo/actions/velmora-<action>.nemo_action: an action a verb on Nemo's context menu;
// - kio/servicemenus/velmora.desktop: one service menu with a "Velmora" submenu of the verbs (KDE's
//   Dolphin and Konqueror).

#include "platform/file_manager_verbs.h"

#include <filesystem>
#include <vector>

namespace velmora {

std::unique_ptr<FileManagerVerbs> create_file_manager_verbs_in(std::filesystem::path data_folder);

// Every file `add` writes for `verbs` below `data_folder`, in the order it writes them.
std::vector<std::filesystem::path> file_manager_verb_files(
    std::filesystem::path const& data_folder, std::span<FileManagerVerb const> verbs);

} // namespace velmora
