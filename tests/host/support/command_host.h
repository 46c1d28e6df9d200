#pragma once

// The host inputs of the dispatcher without a shell: a policy, a small pool, no application handle.

#include "desktop/command_context.h"
#include "desktop/dispatcher.h"
#include "desktop/policy_state.h"
#include "platform/task_pool.h"
#include "support/reply_log.h"

#include <gtest/gtest.h>

namespace velmora::testing {

struct CommandHost {
    PolicyState policy;
    TaskPool tasks { 2 };
    CommandContext context { nullptr, "main", policy, nullptr, tasks };
    ReplyLog log;

    bool dispatch(std::string name, Payload payload)
    {
        auto call = log.call("main", std::move(name), std::move(payload));
        return dispatch_command(context, call);
    }

    // Dispatches one call and returns its one answer, waiting when a task gives it.
    CommandResult answer(std::string name, Payload payload)
    {
        auto before = log.results().size();
        EXPECT_TRUE(dispatch(name, std::move(payload))) << name;
        EXPECT_TRUE(log.wait_for(before + 1)) << name << " was not answered";
        auto results = log.results();
        EXPECT_EQ(results.size(), before + 1) << name;
        return results.size() > before ? results[before] : CommandResult::failure("no answer");
    }
};

} // namespace velmora::testing
