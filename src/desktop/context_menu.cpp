/*
 * Adds, removes and looks up the cascading entry through either of two backends, both fed from
 * context_menu_verbs. The Registry overloads build the key tree one call at a time; the
 * FileManagerVerbs overloads hand over the whole table at once. Lookups answer a JSON boolean,
 * changes JSON null or the error that stopped them.
 */
#include "desktop/context_menu.h"

namespace velmora {

namespace {

std::array<FileManagerVerb, context_menu_verbs.size()> file_manager_verbs()
{
    // Sized and filled from the table, so a verb added there reaches both backends; key_name is
    // not carried over.
    std::array<FileManagerVerb, context_menu_verbs.size()> verbs {};
    for (std::size_t i = 0; i < verbs.size(); ++i)
        verbs[i] = { context_menu_verbs[i].menu_text, context_menu_verbs[i].action };
    return verbs;
}

} // namespace

std::string context_menu_command_line(std::string const& program_path, std::string const& action)
{
    // Both paths are quoted so that spaces do not split them, and Explorer puts the chosen file in
    // place of %1. The action goes in bare, so it must stay a single word, as `attach` is.
    return "\"" + program_path + "\" --file \"%1\" --action " + action;
}

Result<Json> desktop_register_context_menu(Registry& registry, Result<std::string> const& program_path)
{
    if (!program_path)
        return program_path.error();
    auto const& program = program_path.value();
    constexpr auto root = RegistryRoot::current_user;

    // The first failing step ends the run; what was written before it stays.
    if (auto done = registry.create_key(root, context_menu_key); !done)
        return done.error();
    if (auto done = registry.set_string(root, context_menu_key, "MUIVerb", "Velmora"); !done)
        return done.error();
    if (auto done = registry.set_string(root, context_menu_key, "Icon", program + ",0"); !done)
        return done.error();
    // SubCommands makes the entry a submenu, whose items come from the `shell` subkey filled
    // below.
    if (auto done = registry.set_string(root, context_menu_key, "SubCommands", ""); !done)
        return done.error();

    for (auto const& verb : context_menu_verbs) {
        // The first verb gets the key ...\shell\Velmora\shell\01_attach, and its command line goes
        // into ...\01_attach\command.
        std::string verb_key = std::string(context_menu_key) + "\\shell\\" + verb.key_name;
        std::string command_key = verb_key + "\\command";
        if (auto done = registry.create_key(root, verb_key); !done)
            return done.error();
        if (auto done = registry.set_string(root, verb_key, "", verb.menu_text); !done)
            return done.error();
        if (auto done = registry.create_key(root, command_key); !done)
            return done.error();
        if (auto done = registry.set_string(root, command_key, "", context_menu_command_line(program, verb.action));
            !done)
            return done.error();
    }
    return Json(nullptr);
}

Result<Json> desktop_unregister_context_menu(Registry& registry)
{
    if (auto done = registry.delete_tree(RegistryRoot::current_user, context_menu_key); !done)
        return done.error();
    return Json(nullptr);
}

Result<Json> desktop_is_context_menu_registered(Registry& registry)
{
    // Looks at the top key alone, not at the verbs under it; a failure to open it reads as false,
    // not as an error.
    return Json(registry.open_key(RegistryRoot::current_user, context_menu_key).ok());
}

Result<Json> desktop_register_context_menu(FileManagerVerbs& verbs, Result<std::string> const& program_path)
{
    if (!program_path)
        return program_path.error();
    if (auto done = verbs.add(program_path.value(), file_manager_verbs()); !done)
        return done.error();
    return Json(nullptr);
}

Result<Json> desktop_unregister_context_menu(FileManagerVerbs& verbs)
{
    if (auto done = verbs.remove(file_manager_verbs()); !done)
        return done.error();
    return Json(nullptr);
}

Result<Json> desktop_is_context_menu_registered(FileManagerVerbs& verbs)
{
    return Json(verbs.present(file_manager_verbs()));
}

} // namespace velmora
