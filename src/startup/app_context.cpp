#include "startup/app_context.h"

#include "startup/config/default_icon.h"
#include "startup/config/permissions.h"
#include "startup/config/security_policy.h"
#include "startup/config/window_definition.h"

#include <cstdio>
#include <cstdlib>

#ifndef VELMORA_APP_IDENTIFIER
#    error "VELMORA_APP_IDENTIFIER is a build setting (see CMakeLists.txt)"
#endif

namespace velmora {

ConfigSource compiled_config_source()
{
    return ConfigSource {
        .version = "0.2.16",
        .identifier = VELMORA_APP_IDENTIFIER,
        .development_url = "http://localhost:5173/",
        .capabilities = window_capabilities(),
    };
}

Result<AppContext> create_app_context(AssetTable assets, ConfigSource const& source)
{
    VELMORA_TRY(auto version, parse_semantic_version(source.version));
    VELMORA_TRY(auto development_url, parse_absolute_url(source.development_url));
    AccessControl access { app_command_permissions(), source.capabilities, {} };
    VELMORA_TRY(access.resolved, resolve_acl(access.capabilities, access.command_permissions));

    auto icon = default_window_icon();
    return AppContext {
        .product = ProductInfo {
            .product_name = "Velmora",
            .version = std::move(version),
            .identifier = std::string(source.identifier),
            .authors = { "you" },
            .description = "Velmora desktop",
            .package_name = "app",
        },
        .build = BuildSettings { std::move(development_url), "../dist" },
        .bundle = BundleSettings {
            { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico" },
            { "binaries/netbird" },
        },
        .windows = window_definitions(),
        .default_icon = icon,
        .default_icon_width = default_icon_size,
        .default_icon_height = default_icon_size,
        .security = security_policy(),
        .access = std::move(access),
        .assets = assets,
    };
}

Result<AppContext> create_app_context(AssetTable assets)
{
    return create_app_context(assets, compiled_config_source());
}

void exit_on_fatal_error(std::string_view message)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(101);
}

AppContext create_app_context_or_exit(AssetTable assets)
{
    auto context = create_app_context(assets);
    if (!context)
        exit_on_fatal_error("failed to create the generated application context: " + context.error().text);
    return std::move(context).value();
}

} // namespace velmora
