#pragma once

// Which window may call what. The program's own desktop commands and the shell's own operations
// share one name space: a page calls both by name, and a name no grant covers never reaches a
// handler.

#include "platform/result.h"
#include "startup/config/values.h"

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The program's 35 desktop commands, in ascending byte order.
inline constexpr std::array<std::string_view, 35> desktop_command_names {
    "desktop_capture_screen",
    "desktop_get_autostart",
    "desktop_is_context_menu_registered",
    "desktop_list_apps",
    "desktop_open_app",
    "desktop_open_external",
    "desktop_open_url",
    "desktop_paste_text",
    "desktop_read_clipboard",
    "desktop_read_file_base64",
    "desktop_read_text_file",
    "desktop_read_upload_base64",
    "desktop_register_context_menu",
    "desktop_set_autostart",
    "desktop_set_policy",
    "desktop_set_titlebar_theme",
    "desktop_set_tray_icon",
    "desktop_show_main",
    "desktop_take_pending_file",
    "desktop_toggle_fullscreen",
    "desktop_unregister_context_menu",
    "desktop_write_clipboard",
    "mesh_down",
    "mesh_reconnect",
    "mesh_status",
    "mesh_up",
    "reposition_island",
    "session_clear",
    "session_load",
    "session_store",
    "stage_focus",
    "stage_hide",
    "stage_open_with_system",
    "stage_set_anchored",
    "stage_show",
};

// The shell's own services whose operations the pages call.
enum class ShellService { app, event, window };

// One operation of the shell that a page calls. Its name carries the "shell." prefix, which no
// desktop command has, so the dispatcher never sees these calls. An operation is either part of its
// service's default set or granted alone.
struct ShellOperation {
    std::string_view name;
    ShellService service;
    bool in_default_set;
};

inline constexpr std::array<ShellOperation, 32> shell_operations { {
    { "shell.app.version", ShellService::app, true },
    { "shell.app.name", ShellService::app, true },
    { "shell.app.shell_version", ShellService::app, true },
    { "shell.app.identifier", ShellService::app, true },
    { "shell.event.listen", ShellService::event, true },
    { "shell.event.unlisten", ShellService::event, true },
    { "shell.event.emit", ShellService::event, true },
    { "shell.event.emit_to", ShellService::event, true },
    { "shell.window.scale_factor", ShellService::window, true },
    { "shell.window.inner_position", ShellService::window, true },
    { "shell.window.outer_position", ShellService::window, true },
    { "shell.window.inner_size", ShellService::window, true },
    { "shell.window.outer_size", ShellService::window, true },
    { "shell.window.is_fullscreen", ShellService::window, true },
    { "shell.window.is_minimized", ShellService::window, true },
    { "shell.window.is_maximized", ShellService::window, true },
    { "shell.window.is_focused", ShellService::window, true },
    { "shell.window.is_visible", ShellService::window, true },
    { "shell.window.title", ShellService::window, true },
    { "shell.window.current_monitor", ShellService::window, true },
    { "shell.window.primary_monitor", ShellService::window, true },
    { "shell.window.available_monitors", ShellService::window, true },
    { "shell.window.monitor_from_point", ShellService::window, true },
    { "shell.window.cursor_position", ShellService::window, true },
    { "shell.window.theme", ShellService::window, true },
    { "shell.window.is_always_on_top", ShellService::window, true },
    { "shell.window.toggle_maximize", ShellService::window, true },
    { "shell.window.close", ShellService::window, false },
    { "shell.window.minimize", ShellService::window, false },
    { "shell.window.set_decorations", ShellService::window, false },
    { "shell.window.start_dragging", ShellService::window, false },
    { "shell.window.set_ignore_cursor_events", ShellService::window, false },
} };

// "allow-desktop-read-file-base64" for desktop_read_file_base64.
std::string command_permission_identifier(std::string_view verb, std::string_view command);

struct CommandPermission {
    std::string identifier;
    std::vector<std::string> allowed;
    std::vector<std::string> denied;
};

// The program's own manifest: "allow-<name>" for every command, then "deny-<name>", both in
// command order.
std::vector<CommandPermission> app_command_permissions();

// What one window is granted, as permission identifiers: a command's "allow-<name>", a shell
// service's default set "shell-<service>:default", or one shell operation "shell:allow-<name>".
struct WindowCapability {
    std::string identifier;
    std::string window;
    std::vector<std::string> permissions;
};

std::vector<WindowCapability> window_capabilities();

struct Grant {
    LabelPattern window;
};

// Command or operation name -> the windows that may call it.
using ResolvedAcl = std::map<std::string, std::vector<Grant>, std::less<>>;

// Expands the capabilities into grants; an identifier that names no permission, or a window pattern
// that does not compile, is a build defect.
Result<ResolvedAcl> resolve_acl(
    std::span<WindowCapability const> capabilities, std::span<CommandPermission const> command_permissions);

// True when some grant of `name` matches the window label.
bool acl_allows(ResolvedAcl const& acl, std::string_view name, std::string_view window_label);

} // namespace velmora
