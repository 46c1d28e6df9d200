// The shell's command handler over the real desktop state: the host inputs reach the bodies.

#include "desktop/desktop_state.h"
#include "desktop/pending_file.h"
#include "desktop/policy_state.h"
#include "desktop/startup_callbacks.h"
#include "support/fake_shell.h"
#include "support/reply_log.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using velmora::testing::FakeShell;
using velmora::testing::ReplyLog;

TEST(CommandHandler, BodiesGetTheirHostInputsAndAnswerOnce)
{
    FakeShell shell;
    // Left at its defaults, the policy refuses open_url, which the desktop_open_url case relies
    // on.
    shell.core->state.manage<PolicyState>();
    // One file is waiting: the first take returns it and empties the slot, so the second answers
    // null. The first two cases depend on this order.
    shell.core->state.manage<PendingFile>(FileIntent { "/tmp/a b.txt", "a b.txt", "summarize" });
    shell.core->state.manage<DesktopState>();
    App app = shell.app();
    ReplyLog log;

    struct Case {
        char const* command;
        char const* payload;
        bool ok;
        char const* text;
    };
    Case const cases[] = {
        { "desktop_take_pending_file", "{}", true, R"({"path":"/tmp/a b.txt","name":"a b.txt","action":"summarize"})" },
        { "desktop_take_pending_file", "{}", true, "null" },
        { "desktop_paste_text", R"({"text":"x"})", false,
            "el pegado automático no está disponible en este escritorio" },
        { "desktop_open_url", R"({"url":"https://example.org"})", false,
            "open_url no está permitido (política del cliente)" },
        { "stage_show", R"({"width":700,"height":900})", false, "sin monitor" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.command);
        auto call = log.call("main", c.command, Payload { Json::parse(c.payload) });
        // True says that the command was recognised; a refusal by its body still counts and
        // arrives through the reply.
        ASSERT_TRUE(handle_command(app, call));
        auto results = log.results();
        // The log is shared by the cases and keeps growing, so the newest entry is this case's
        // answer; the check keeps back() off an empty list.
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.back().ok, c.ok);
        EXPECT_EQ(results.back().text, c.text);
    }
}

} // namespace
