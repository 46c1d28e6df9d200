#pragma once

// The cascading "Velmora" entry on the file manager's context menu of every file, kept in the
// current user's registry, or where the system's file managers read verbs of their own when they
// read none from a registry. Written and removed only when the web UI asks.

#include "platform/file_manager_verbs.h"
#include "platform/json.h"
#include "platform/registry.h"
#include "platform/result.h"

#include <array>
#include <string>

namespace velmora {

inline constexpr char context_menu_key[] = "Software\\Classes\\*\\shell\\Velmora";

struct ContextMenuVerb {
    char const* key_name; // the number prefix gives the menu's order
    char const* menu_text;
    char const* action;
};

inline constexpr std::array<ContextMenuVerb, 3> context_menu_verbs { {
    { "01_attach", "Enviar a Velmora", "attach" },
    { "02_summarize", "Resúmelo", "summarize" },
    { "03_explain", "Explícame esto", "explain" },
} };

// The command line of one sub-verb: "P" --file "%1" --action <action>.
std::string context_menu_command_line(std::string const& program_path, std::string const& action);

// Command bodies. `program_path` is the running program file, or the error of finding it.
Result<Json> desktop_register_context_menu(Registry& registry, Result<std::string> const& program_path);
Result<Json> desktop_unregister_context_menu(Registry& registry);
Result<Json> desktop_is_context_menu_registered(Registry& registry);

// The same commands where the file managers keep the verbs themselves.
Result<Json> desktop_register_context_menu(FileManagerVerbs& verbs, Result<std::string> const& program_path);
Result<Json> desktop_unregister_context_menu(FileManagerVerbs& verbs);
Result<Json> desktop_is_context_menu_registered(FileManagerVerbs& verbs);

} // namespace velmora
