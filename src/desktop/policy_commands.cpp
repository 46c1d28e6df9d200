/*
 * Sets the client policy, and lists or starts installed programs taken from an AppSource. Listing
 * asks for no permission, while starting checks the verb first, then matches the name among
 * freshly collected entries and launches the match.
 */
#include "desktop/policy_commands.h"

#include "desktop/app_match.h"

namespace velmora {

Result<Json> desktop_set_policy(PolicyState& policy, ClientPolicy replacement)
{
    policy.replace(std::move(replacement));
    return Json(nullptr);
}

OrderedJson serialize_app_entry(AppEntry const& entry)
{
    OrderedJson object = OrderedJson::object();
    object["name"] = entry.name;
    object["path"] = entry.path;
    return object;
}

Result<OrderedJson> desktop_list_apps(AppSource& apps)
{
    OrderedJson list = OrderedJson::array();
    for (auto const& entry : sort_apps_for_listing(apps.collect()))
        list.push_back(serialize_app_entry(entry));
    return list;
}

Result<Json> desktop_open_app(PolicyState const& policy, AppSource& apps, std::string const& name)
{
    if (!policy_allows(policy, "open_app"))
        return make_error(policy_refusal_text("open_app"));
    // One copy taken under a single lock, so strict_apps and allowed_apps belong to the same
    // policy even when another one is set meanwhile.
    auto const snapshot = policy.snapshot();

    auto const chosen = select_app(apps.collect(), name, snapshot.strict_apps, snapshot.allowed_apps);
    if (!chosen)
        return make_error("no encontré '" + name + "' entre tus apps instaladas");
    if (auto launched = apps.launch(*chosen); !launched)
        return launched.error();
    return Json(chosen->name);
}

} // namespace velmora
