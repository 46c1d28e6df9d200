#include "startup/config/permissions.h"

#include <algorithm>

namespace velmora {

namespace {

std::string_view service_name(ShellService service)
{
    switch (service) {
    case ShellService::app:
        return "app";
    case ShellService::event:
        return "event";
    case ShellService::window:
        return "window";
    }
    return "";
}

std::string default_set_identifier(ShellService service)
{
    return "shell-" + std::string(service_name(service)) + ":default";
}

std::string operation_identifier(std::string_view operation) { return "shell:allow-" + std::string(operation); }

std::vector<std::string> all_command_allows()
{
    std::vector<std::string> identifiers;
    for (auto name : desktop_command_names)
        identifiers.push_back(command_permission_identifier("allow", name));
    return identifiers;
}

// Which names one identifier grants; nothing when it is not a known identifier.
std::optional<std::vector<std::string>> expand(
    std::string_view identifier, std::span<CommandPermission const> command_permissions)
{
    for (auto const& permission : command_permissions) {
        if (permission.identifier == identifier)
            return permission.allowed;
    }
    for (auto service : { ShellService::app, ShellService::event, ShellService::window }) {
        if (identifier != default_set_identifier(service))
            continue;
        std::vector<std::string> names;
        for (auto const& operation : shell_operations) {
            if (operation.service == service && operation.in_default_set)
                names.emplace_back(operation.name);
        }
        return names;
    }
    for (auto const& operation : shell_operations) {
        if (!operation.in_default_set && identifier == operation_identifier(operation.name))
            return std::vector<std::string> { std::string(operation.name) };
    }
    return std::nullopt;
}

} // namespace

std::string command_permission_identifier(std::string_view verb, std::string_view command)
{
    std::string identifier = std::string(verb) + "-" + std::string(command);
    std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(verb.size()), identifier.end(), '_', '-');
    return identifier;
}

std::vector<CommandPermission> app_command_permissions()
{
    std::vector<CommandPermission> permissions;
    for (auto name : desktop_command_names)
        permissions.push_back({ command_permission_identifier("allow", name), { std::string(name) }, {} });
    for (auto name : desktop_command_names)
        permissions.push_back({ command_permission_identifier("deny", name), {}, { std::string(name) } });
    return permissions;
}

std::vector<WindowCapability> window_capabilities()
{
    WindowCapability main { "main-capability", "main", all_command_allows() };
    for (auto service : { ShellService::app, ShellService::event, ShellService::window })
        main.permissions.push_back(default_set_identifier(service));
    for (auto operation : { "shell.window.close", "shell.window.minimize", "shell.window.set_decorations",
             "shell.window.start_dragging" })
        main.permissions.push_back(operation_identifier(operation));

    // The island only mirrors state; it may bring the main window forward, focus the stage and let
    // clicks pass through itself, nothing more.
    WindowCapability island { "island-capability", "island",
        {
            command_permission_identifier("allow", "desktop_show_main"),
            command_permission_identifier("allow", "stage_focus"),
            default_set_identifier(ShellService::event),
            default_set_identifier(ShellService::window),
            operation_identifier("shell.window.set_ignore_cursor_events"),
        } };

    WindowCapability stage { "stage-capability", "stage",
        {
            command_permission_identifier("allow", "desktop_open_external"),
            command_permission_identifier("allow", "desktop_write_clipboard"),
            command_permission_identifier("allow", "stage_hide"),
            command_permission_identifier("allow", "stage_open_with_system"),
            command_permission_identifier("allow", "stage_set_anchored"),
            command_permission_identifier("allow", "stage_show"),
            default_set_identifier(ShellService::event),
            default_set_identifier(ShellService::window),
            operation_identifier("shell.window.start_dragging"),
        } };

    return { std::move(main), std::move(island), std::move(stage) };
}

Result<ResolvedAcl> resolve_acl(
    std::span<WindowCapability const> capabilities, std::span<CommandPermission const> command_permissions)
{
    ResolvedAcl acl;
    for (auto const& capability : capabilities) {
        auto pattern = LabelPattern::compile(capability.window);
        if (!pattern)
            return pattern.error();
        for (auto const& identifier : capability.permissions) {
            auto names = expand(identifier, command_permissions);
            if (!names)
                return make_error("unknown permission \"" + identifier + "\" in " + capability.identifier);
            for (auto const& name : *names)
                acl[name].push_back(Grant { pattern.value() });
        }
    }
    return acl;
}

bool acl_allows(ResolvedAcl const& acl, std::string_view name, std::string_view window_label)
{
    auto it = acl.find(name);
    if (it == acl.end())
        return false;
    return std::any_of(
        it->second.begin(), it->second.end(), [&](Grant const& grant) { return grant.window.matches(window_label); });
}

} // namespace velmora
