#pragma once

// Everything the shell needs at start, compiled in and assembled once per process.

#include "platform/result.h"
#include "startup/asset_table.h"
#include "startup/config/permissions.h"
#include "startup/config/product.h"
#include "startup/config/security_policy.h"
#include "startup/config/window_definition.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct AccessControl {
    std::vector<CommandPermission> command_permissions; // the program's own manifest
    std::vector<WindowCapability> capabilities;
    ResolvedAcl resolved;
};

struct AppContext {
    ProductInfo product;
    BuildSettings build;
    BundleSettings bundle;
    std::vector<WindowDefinition> windows; // main, island, stage
    std::span<std::uint8_t const> default_icon; // 32 x 32 RGBA, borrowed constant data
    unsigned default_icon_width { 0 };
    unsigned default_icon_height { 0 };
    SecurityPolicy security;
    AccessControl access;
    AssetTable assets;
    // The web engine's simulated microphone and camera instead of the real devices: for the
    // integration tests, which run where there are none.
    bool mock_capture_devices { false };
};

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
