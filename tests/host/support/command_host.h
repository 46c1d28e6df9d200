#pragma once

// The host inputs of the dispatcher over fakes: a shell of fake windows, a desktop of fake services
// and a policy, for calls from the main window.

#include "desktop/command_context.h"
#include "desktop/dispatcher.h"
#include "desktop/policy_state.h"
#include "support/fake_desktop.h"
#include "support/fake_shell.h"
#include "support/reply_log.h"

#include <gtest/gtest.h>

namespace velmora::testing {

struct CommandHost {
    ReplyLog log; // first, so it outlives the desktop's pool, which answers what is still queued
    FakeShell shell;
    App app { shell.app() };
    FakeDesktop desktop;
    PolicyState policy;
    CommandContext context { &app, "main", policy, nullptr, desktop.state().tasks, &desktop.state() };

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
