#pragma once

// Folders of the program that hold the user's files. Any thread: each call reads the environment and
// the file system afresh and keeps nothing.

#include "platform/result.h"

#include <filesystem>

namespace velmora {

// Where downloaded media files are kept: a folder of this user only below the temporary folder
// (on Linux "Velmora-<uid>" below $TMPDIR, else /tmp). Not created here.
std::filesystem::path media_folder_path();

// Creates the folder with any missing parent (new ones readable by the user only) and checks that
// it is a real folder, not a link, owned by this user and closed to everyone else (tightened when
// it is ours but open). Fails with the system's text, or a Spanish message when the folder is not
// the user's own.
Result<void> ensure_private_folder(std::filesystem::path const& folder);

} // namespace velmora
