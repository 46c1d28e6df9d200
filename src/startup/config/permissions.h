#pragma once

// The program's grants: its own manifest of command permissions and what each of its windows may
// call. The types and the rules that read them are the shell's (platform/acl.h).

#include "platform/acl.h"

#include <string_view>
#include <vector>

namespace velmora {

// The names of the command table's records, in its order (ascending byte order).
std::vector<std::string_view> desktop_command_names();

// The program's own manifest: "allow-<name>" for every command, then "deny-<name>", both in
// command order.
std::vector<CommandPermission> app_command_permissions();

std::vector<WindowCapability> window_capabilities();

} // namespace velmora
