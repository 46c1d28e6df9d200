#pragma once

// The one handler of the pages' desktop commands, given every call the shell has let through its
// permission check that is not one of the shell's own operations.

#include "desktop/command_context.h"
#include "platform/command_call.h"

namespace velmora {

// Called on the event-loop thread. False when no command has the call's name: the call is left as
// it came, its reply unanswered, and the shell rejects it. True otherwise: the reply has been
// written, or a task on the pool owns the call and will write it.
bool dispatch_command(CommandContext& context, CommandCall& call);

} // namespace velmora
