#pragma once

// Which window may call what. The program's commands and the shell's own operations share one name
// space: a page calls both by name, and a name no grant covers never reaches a handler. The shell
// checks the grants before it looks at anything else of a call.

#include "platform/config_values.h"
#include "platform/result.h"

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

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

// The identifier that grants a shell service's default set: "shell-window:default".
std::string shell_default_set_identifier(ShellService service);
// The identifier that grants one shell operation alone: "shell:allow-shell.window.close".
std::string shell_operation_identifier(std::string_view operation);

// What one window is granted, as permission identifiers: a command's "allow-<name>", a shell
// service's default set "shell-<service>:default", or one shell operation "shell:allow-<name>".
struct WindowCapability {
    std::string identifier;
    std::string window;
    std::vector<std::string> permissions;
};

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
