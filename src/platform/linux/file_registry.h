#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// The registry stand-in of this system: one JSON file per root in `folder`, replaced whole on every
// change (written beside it, flushed, then renamed over it), so a crash leaves the old or the new
// file and never a torn one.

#include "platform/registry.h"

#include <filesystem>
#include <memory>

namespace velmora {

std::unique_ptr<Registry> create_file_registry(std::filesystem::path folder);

// "$XDG_CONFIG_HOME/velmora/registry", or "~/.config/velmora/registry" without it.
std::filesystem::path default_registry_folder();

} // namespace velmora
