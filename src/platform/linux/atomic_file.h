#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

#include "platform/result.h"

#include <filesystem>
#include <string_view>

namespace velmora {

// Replaces `target` with `contents` so that a crash at any moment leaves either the old file or the
// new one: written beside it, flushed, renamed over it, the folder flushed. The folder is created
// when missing; the file gets mode 0600.
Result<void> replace_file_atomically(std::filesystem::path const& target, std::string_view contents);

} // namespace velmora
