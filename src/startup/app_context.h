#pragma once

// The program's context for the shell: its compiled-in values parsed and its configuration
// assembled, once per process.

#include "platform/app_context.h"
#include "platform/result.h"

#include <string_view>
#include <vector>

namespace velmora {

// The compiled-in values that assembly parses; kept apart so a test can hand in a broken one.
struct ConfigSource {
    std::string_view version;
    std::string_view identifier;
    std::string_view development_url;
    std::vector<WindowCapability> capabilities;
};

ConfigSource compiled_config_source();

// Pure data construction: reads no file, registry value or environment variable.
Result<AppContext> create_app_context(AssetTable assets, ConfigSource const& source);
Result<AppContext> create_app_context(AssetTable assets);

// Start-up's fatal path: one line on standard error, then exit code 101.
[[noreturn]] void exit_on_fatal_error(std::string_view message);

// The context, or the fatal path when a compiled-in value does not parse.
AppContext create_app_context_or_exit(AssetTable assets);

} // namespace velmora
