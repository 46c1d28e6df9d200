#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// Downloads that pages start (a blob saved under a name, an answer marked as an attachment in a
// pop-up window) go to the user's download folder, under a name no page can steer elsewhere.

#include "platform/result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace velmora {

// The last piece of the suggested name once "/", "\" and pieces of only dots are dropped, so the
// file lands in the download folder itself; "descarga" when nothing is left.
std::string download_base_name(std::string_view suggested);

// The user's XDG download folder, or the home folder when none is set.
std::filesystem::path user_download_folder();

// Creates an empty file for `name` in `folder`, or for "name (1).ext", "name (2).ext"... when the
// name is taken. Creating it claims the name, so two downloads at once never pick the same one.
Result<std::filesystem::path> claim_download_path(std::filesystem::path const& folder, std::string const& name);

// Loop thread only. Every download of the context's views is saved through the rules above.
void install_page_downloads(WebKitWebContext* context);

} // namespace velmora
