#pragma once

// The 35 desktop commands as data: each one's name, its JSON arguments in decoding order, and how it
// runs. `run` decodes the arguments in order (the first failure is replied and the body does not
// run), runs the body and replies, all on the calling thread. A command with `run_detached` instead
// is moved whole into a task on the pool, which decodes and replies by itself.

#include "desktop/arguments.h"
#include "desktop/command_context.h"
#include "platform/command_call.h"
#include "platform/task_pool.h"

#include <exception>

#include <span>
#include <string_view>

namespace velmora {

struct CommandRecord {
    std::string_view name;
    std::span<ArgumentSpec const> arguments;
    void (*run)(CommandContext& context, CommandCall& call);
    Task (*detach)(CommandContext& context, CommandCall& call);
};

// In ascending byte order of the names; the ACL's manifest is derived from this table.
std::span<CommandRecord const> command_table();

// The record whose name equals `name` byte for byte, or null. Only names of 7 to 34 bytes are
// compared, and then only with the names of the same length.
CommandRecord const* find_command(std::string_view name);

// Answers a call whose body threw, unless the reply has already gone: nothing thrown crosses into
// the shell or ends a worker.
void answer_exception(Reply& reply, std::string_view command, std::exception_ptr error);

// What a command whose body has not been built yet answers, instead of a success it did not earn.
std::string not_available_text(std::string_view command);

} // namespace velmora
