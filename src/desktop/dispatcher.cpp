#include "desktop/dispatcher.h"

#include "desktop/command_table.h"
#include "platform/task_pool.h"

namespace velmora {

bool dispatch_command(CommandContext& context, CommandCall& call)
{
    auto const* record = find_command(call.name);
    if (!record)
        return false;

    if (record->detach) {
        // A pool that is shutting down destroys the task, and with it the call's reply answers.
        context.tasks.post(record->detach(context, call));
        return true;
    }

    try {
        record->run(context, call);
    } catch (...) {
        answer_exception(call.reply, call.name, std::current_exception());
    }
    // A body that neither answered nor took the reply along would leave the page waiting.
    if (call.reply.pending())
        call.reply.failure(Reply::unanswered_text);
    return true;
}

} // namespace velmora
