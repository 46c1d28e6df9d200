#include "desktop/desktop_state.h"
#include "desktop/dispatcher.h"
#include "desktop/pending_file.h"
#include "desktop/policy_state.h"
#include "desktop/startup_callbacks.h"

namespace velmora {

// The shell's command handler: the host inputs of this call, then the dispatcher.
bool handle_command(App& app, CommandCall& call)
{
    auto* policy = app.state<PolicyState>();
    auto* desktop = app.state<DesktopState>();
    if (!policy || !desktop)
        return false;
    CommandContext context { &app, call.window_label, *policy, app.state<PendingFile>(), desktop->tasks, desktop };
    return dispatch_command(context, call);
}

} // namespace velmora
