#include "desktop/dispatcher.h"

#include "desktop/command_table.h"
#include "platform/task_pool.h"

#include <exception>

namespace velmora {

namespace {

// Nothing thrown by a body crosses into the shell or ends a worker; the page is told instead.
void answer_exception(Reply& reply, std::string_view command, std::exception_ptr error)
{
    if (!reply.pending())
        return;
    std::string text = "error interno en " + std::string(command);
    try {
        std::rethrow_exception(std::move(error));
    } catch (std::exception const& exception) {
        text.append(": ").append(exception.what());
    } catch (...) { }
    reply.failure(std::move(text));
}

} // namespace

bool dispatch_command(CommandContext& context, CommandCall& call)
{
    auto const* record = find_command(call.name);
    if (!record)
        return false;

    if (record->run_detached) {
        auto run = record->run_detached;
        context.tasks.post([run, call = std::move(call)]() mutable {
            try {
                run(call);
            } catch (...) {
                answer_exception(call.reply, call.name, std::current_exception());
            }
        });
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
