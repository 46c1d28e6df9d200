#pragma once

// The bodies of the client-policy and program-launcher commands. The dispatcher decodes the
// arguments and writes the reply; each body runs on the event-loop thread.

#include "desktop/policy_state.h"
#include "platform/app_source.h"
#include "platform/json.h"
#include "platform/result.h"

#include <string>
#include <vector>

namespace velmora {

// Replaces the whole policy with the decoded one; replies null. Nothing of the old policy survives.
Result<Json> desktop_set_policy(PolicyState& policy, ClientPolicy replacement);

// Every installed program in the chooser's order, as [{"name", "path"}]; never fails.
Result<OrderedJson> desktop_list_apps(AppSource& apps);

// Starts the installed program that best matches the name as the user said or typed it; replies
// that program's own name.
Result<Json> desktop_open_app(PolicyState const& policy, AppSource& apps, std::string const& name);

OrderedJson serialize_app_entry(AppEntry const& entry);

} // namespace velmora
