#include "startup/config/permissions.h"

#include "desktop/command_table.h"

namespace velmora {

namespace {

std::vector<std::string> all_command_allows()
{
    std::vector<std::string> identifiers;
    for (auto name : desktop_command_names())
        identifiers.push_back(command_permission_identifier("allow", name));
    return identifiers;
}

} // namespace

std::vector<std::string_view> desktop_command_names()
{
    std::vector<std::string_view> names;
    for (auto const& record : command_table())
        names.push_back(record.name);
    return names;
}

std::vector<CommandPermission> app_command_permissions()
{
    std::vector<CommandPermission> permissions;
    for (auto name : desktop_command_names())
        permissions.push_back({ command_permission_identifier("allow", name), { std::string(name) }, {} });
    for (auto name : desktop_command_names())
        permissions.push_back({ command_permission_identifier("deny", name), {}, { std::string(name) } });
    return permissions;
}

std::vector<WindowCapability> window_capabilities()
{
    WindowCapability main { "main-capability", "main", all_command_allows() };
    for (auto service : { ShellService::app, ShellService::event, ShellService::window })
        main.permissions.push_back(shell_default_set_identifier(service));
    for (auto operation : { "shell.window.close", "shell.window.minimize", "shell.window.set_decorations",
             "shell.window.start_dragging" })
        main.permissions.push_back(shell_operation_identifier(operation));

    // The island only mirrors state; it may bring the main window forward, focus the stage and let
    // clicks pass through itself, nothing more.
    WindowCapability island { "island-capability", "island",
        {
            command_permission_identifier("allow", "desktop_show_main"),
            command_permission_identifier("allow", "stage_focus"),
            shell_default_set_identifier(ShellService::event),
            shell_default_set_identifier(ShellService::window),
            shell_operation_identifier("shell.window.set_ignore_cursor_events"),
        } };

    WindowCapability stage { "stage-capability", "stage",
        {
            command_permission_identifier("allow", "desktop_open_external"),
            command_permission_identifier("allow", "desktop_write_clipboard"),
            command_permission_identifier("allow", "stage_hide"),
            command_permission_identifier("allow", "stage_open_with_system"),
            command_permission_identifier("allow", "stage_set_anchored"),
            command_permission_identifier("allow", "stage_show"),
            shell_default_set_identifier(ShellService::event),
            shell_default_set_identifier(ShellService::window),
            shell_operation_identifier("shell.window.start_dragging"),
        } };

    return { std::move(main), std::move(island), std::move(stage) };
}

} // namespace velmora
