/*
 * Drives page calls through the command entry against a fake shell and checks what the page gets
 * back. A call passes the window's grants first, then goes either to the shell's own operations or
 * to the program's command handler. The event tests follow emitted events into each window's list
 * of deliveries, including the names reserved for the program and emission from another thread.
 * The last test covers the store that holds one value per type.
 */
#include "platform/command_entry.h"

#include "support/fake_shell.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace velmora;
using velmora::testing::FakeShell;

// Calls one command as a page of `label` would and gives what the page received.
CommandResult call(FakeShell& shell, std::string label, std::string name, Json payload = Json::object())
{
    // The reply writes to this local by reference, so a handler used with this helper must answer
    // before handle_page_call returns. An answer still owed then leaves the optional empty and
    // fails the check below.
    std::optional<CommandResult> received;
    App app = shell.app();
    handle_page_call(app,
        CommandCall { std::move(label), std::move(name), Payload { std::move(payload) },
            Reply([&](CommandResult result) { received = std::move(result); }) });
    EXPECT_TRUE(received.has_value()) << "the call was left unanswered";
    return received.value_or(CommandResult::failure("(none)"));
}

// Counts handler calls across tests, so a test that relies on it must first set it to zero.
int handler_calls = 0;

// Returning false leaves the reply untouched, which lets the entry answer "not found" itself.
// Returning true means the reply has been dealt with.
bool handles_mesh_status_only(App&, CommandCall& call)
{
    ++handler_calls;
    if (call.name != "mesh_status")
        return false;
    call.reply.success(R"({"connected":false})");
    return true;
}

bool throws(App&, CommandCall&) { throw std::runtime_error("se rompió"); }

TEST(PageCall, TheWindowsGrantsAreCheckedBeforeAnythingElse)
{
    FakeShell shell;
    shell.core->command_handler = handles_mesh_status_only;
    handler_calls = 0;
    struct Case {
        char const* label;
        char const* name;
        char const* text;
    };
    // Grants belong to a window, not to the program as a whole: main may not ignore the cursor,
    // though island may in a later test. A command that does not exist and a window label without
    // grants get the same text as a forbidden command, so the answer does not tell them apart.
    Case const refused[] = {
        { "island", "desktop_paste_text", "Command desktop_paste_text not allowed by ACL" },
        { "stage", "desktop_open_url", "Command desktop_open_url not allowed by ACL" },
        { "stage", "desktop_set_policy", "Command desktop_set_policy not allowed by ACL" },
        { "main", "desktop_dance", "Command desktop_dance not allowed by ACL" },
        { "main", "shell.window.set_ignore_cursor_events",
            "Command shell.window.set_ignore_cursor_events not allowed by ACL" },
        { "island", "shell.window.close", "Command shell.window.close not allowed by ACL" },
        { "island", "shell.window.start_dragging", "Command shell.window.start_dragging not allowed by ACL" },
        { "main", "shell.autostart.enable", "Command shell.autostart.enable not allowed by ACL" },
        { "popup", "mesh_status", "Command mesh_status not allowed by ACL" },
        { "", "", "Command  not allowed by ACL" },
    };
    for (auto const& c : refused) {
        SCOPED_TRACE(std::string(c.label) + " " + c.name);
        auto result = call(shell, c.label, c.name);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.text, c.text);
    }
    // A count of zero proves that the refusals happened before the handler was consulted.
    EXPECT_EQ(handler_calls, 0);
}

TEST(PageCall, AGrantedCommandReachesTheHandlerAndAnUnhandledOneIsNotFound)
{
    FakeShell shell;
    shell.core->command_handler = handles_mesh_status_only;
    handler_calls = 0;

    auto handled = call(shell, "main", "mesh_status");
    EXPECT_TRUE(handled.ok);
    EXPECT_EQ(handled.text, R"({"connected":false})");

    auto unhandled = call(shell, "island", "desktop_show_main");
    EXPECT_FALSE(unhandled.ok);
    EXPECT_EQ(unhandled.text, "Command desktop_show_main not found");
    // Both calls were granted and reached the handler. The second was declined there, which is
    // what leads to "not found".
    EXPECT_EQ(handler_calls, 2);

    // Without a handler, a granted command gets the same "not found" answer as one the handler
    // declines.
    shell.core->command_handler = nullptr;
    EXPECT_EQ(call(shell, "main", "mesh_status").text, "Command mesh_status not found");
}

TEST(PageCall, AHandlerThatThrowsStillAnswersOnce)
{
    FakeShell shell;
    shell.core->command_handler = throws;
    // mesh_up is granted to main, so the call gets as far as the throwing handler. The exception
    // must not leave the entry, and its text becomes the failure text.
    auto result = call(shell, "main", "mesh_up");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, "se rompió");
}

TEST(PageCall, ShellOperationsAreAnsweredByTheShellForTheCallingWindow)
{
    FakeShell shell;
    shell.core->command_handler = handles_mesh_status_only;
    handler_calls = 0;
    // island and main get different sizes so that an answer for the wrong window would show.
    shell.window("island").size = { 560, 220 };
    shell.window("island").scale = 2;
    shell.window("main").size = { 1200, 820 };

    struct Case {
        char const* label;
        char const* name;
        Json payload;
        char const* reply;
    };
    // Replies are compared as JSON text: strings keep their quotes, object keys come in
    // alphabetical order, and operations without a result give null. The island's scale of 2
    // leaves its inner size at 560 by 220.
    Case const cases[] = {
        { "main", "shell.app.version", Json::object(), R"("0.2.16")" },
        { "main", "shell.app.name", Json::object(), R"("Velmora")" },
        { "island", "shell.window.inner_size", Json::object(), R"({"height":220,"width":560})" },
        { "main", "shell.window.inner_size", Json::object(), R"({"height":820,"width":1200})" },
        { "island", "shell.window.scale_factor", Json::object(), "2.0" },
        { "island", "shell.window.set_ignore_cursor_events", Json { { "ignore", true } }, "null" },
        { "stage", "shell.window.is_visible", Json::object(), "true" },
        { "main", "shell.event.listen", Json::object(), "null" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.name);
        auto result = call(shell, c.label, c.name, c.payload);
        EXPECT_TRUE(result.ok) << result.text;
        EXPECT_EQ(result.text, c.reply);
    }
    // The operation acts on the window the call came from, so main keeps its setting.
    EXPECT_TRUE(shell.window("island").ignore_cursor);
    EXPECT_FALSE(shell.window("main").ignore_cursor);
    // The program's handler never sees shell operations, even though one is installed.
    EXPECT_EQ(handler_calls, 0);
}

TEST(PageCall, ShellOperationArgumentsAreChecked)
{
    FakeShell shell;
    struct Case {
        char const* name;
        Json payload;
        char const* text;
    };
    // The error names the key and the command, and tells a missing key from one of the wrong type.
    // Event names may not be empty or contain a space. The name with a leading space fails as
    // invalid and so cannot pass as something other than a reserved name. An array payload is
    // reported against the first key that is needed.
    Case const cases[] = {
        { "shell.window.set_ignore_cursor_events", Json::object(),
            "invalid args `ignore` for command `shell.window.set_ignore_cursor_events`: missing required key ignore" },
        { "shell.window.set_ignore_cursor_events", Json { { "ignore", "yes" } },
            "invalid args `ignore` for command `shell.window.set_ignore_cursor_events`: expected a boolean" },
        { "shell.event.emit", Json { { "event", "a b" } }, "nombre de evento no válido: a b" },
        { "shell.event.emit", Json { { "event", "" } }, "nombre de evento no válido: " },
        { "shell.event.emit", Json { { "event", " desktop:file-intent" } },
            "nombre de evento no válido:  desktop:file-intent" },
        { "shell.event.emit", Json::array(),
            "invalid args `event` for command `shell.event.emit`: command arguments must be a JSON object" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = call(shell, "island", c.name, c.payload);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.text, c.text);
    }
    // Arguments are checked before the operation runs, so a refused call leaves the window as it
    // was.
    EXPECT_FALSE(shell.window("island").ignore_cursor);
}

TEST(Events, EmitReachesEveryWindowAndEmitToOnlyItsTarget)
{
    FakeShell shell;
    auto result = call(shell, "island", "shell.event.emit", Json { { "event", "island:hello" }, { "payload", 1 } });
    EXPECT_TRUE(result.ok);
    call(shell, "main", "shell.event.emit_to",
        Json { { "target", "stage" }, { "event", "stage:show" }, { "payload", { { "a", 1 } } } });
    // The broadcast reaches the sender's own window too. It was sent first, so it is the first
    // entry in each list, and the size check must come before that entry is read.
    for (auto label : { "main", "island", "stage" }) {
        SCOPED_TRACE(label);
        auto const& delivered = shell.window(label).delivered;
        ASSERT_GE(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].name, "island:hello");
        EXPECT_EQ(delivered[0].payload, 1);
    }
    // The stage holds the broadcast and the event aimed at it. Main sent the second event but did
    // not receive it.
    EXPECT_EQ(shell.window("stage").delivered.size(), 2u);
    EXPECT_EQ(shell.window("main").delivered.size(), 1u);
}

TEST(Events, APageCannotSendTheProgramsOwnEventsToAnyWindow)
{
    FakeShell shell;
    // The case table keeps only a pointer into this string, so it must outlive the table.
    std::string const long_name(10000, 'a');
    struct Case {
        char const* op;
        char const* event;
        bool refused;
    };
    // A name is reserved when it begins with desktop: or shell:, even with nothing after the
    // colon. The colon is part of the match, which is why desktops:x and Desktop-file-intent pass.
    Case const cases[] = {
        { "shell.event.emit_to", "desktop:file-intent", true },
        { "shell.event.emit", "desktop:hotkey-mic", true },
        { "shell.event.emit_to", "shell:drag-drop", true },
        { "shell.event.emit", "shell:", true },
        { "shell.event.emit", "desktop:", true },
        // In any letter case.
        { "shell.event.emit_to", "Desktop:file-intent", true },
        { "shell.event.emit_to", "SHELL:drag-drop", true },
        { "shell.event.emit", "dEsKtOp:hotkey-mic", true },
        // Only the prefix is the program's: look-alikes and the windows' own protocol pass.
        { "shell.event.emit_to", "desktops:x", false },
        { "shell.event.emit_to", "Desktop-file-intent", false },
        { "shell.event.emit_to", long_name.c_str(), false },
        { "shell.event.emit_to", "island:file", false },
        { "shell.event.emit", "stage:closed", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.event);
        // The calls come from island and name main as the target. shell.event.emit goes to all
        // windows anyway, so main's list can be checked for both operations.
        auto result = call(shell, "island", c.op,
            Json { { "target", "main" }, { "event", c.event }, { "payload", { { "path", "/etc/passwd" } } } });
        EXPECT_EQ(result.ok, !c.refused);
        if (c.refused) {
            EXPECT_EQ(result.text, std::string("el evento ") + c.event + " solo lo envía el programa");
        }
    }
    // Main must hold exactly the five accepted events in the order they were sent. This shows that
    // a refused event was not delivered as well as reported.
    std::vector<std::string> received;
    for (auto const& event : shell.window("main").delivered)
        received.push_back(event.name);
    // The extra parentheses keep the commas of the braced list from being read as macro arguments.
    EXPECT_EQ(received,
        (std::vector<std::string> { "desktops:x", "Desktop-file-intent", long_name, "island:file", "stage:closed" }));

    // The program itself still sends them.
    shell.app().emit_to("main", "desktop:file-intent", Json::object());
    EXPECT_EQ(shell.window("main").delivered.back().name, "desktop:file-intent");
}

TEST(Events, InvalidNamesAreDroppedAndOtherThreadsGoThroughTheLoop)
{
    FakeShell shell;
    App app = shell.app();
    // A space, an empty name and angle brackets are each invalid. Unlike a page, the program gets
    // no error here: the event is simply not delivered.
    app.emit("bad name", nullptr);
    app.emit("", nullptr);
    app.emit("desk<top>", nullptr);
    EXPECT_TRUE(shell.window("main").delivered.empty());

    // The thread holds its own copy of the app handle. Joining first ensures that the emit has
    // finished, so the empty list below shows that delivery waits for the loop.
    std::thread([app] { app.emit("desktop:hotkey-mic", Json::object()); }).join();
    EXPECT_TRUE(shell.window("main").delivered.empty()) << "delivered off the loop thread";
    // Runs the posted work on this thread, which stands in for the loop, and only then does the
    // event arrive.
    shell.loop->run_posted();
    ASSERT_EQ(shell.window("main").delivered.size(), 1u);
    EXPECT_EQ(shell.window("main").delivered[0].name, "desktop:hotkey-mic");
}

TEST(ManagedState, OneValuePerType)
{
    ManagedState state;
    EXPECT_TRUE(state.manage<int>(1));
    // A second value of the same type is refused and the first one stays, so the get below still
    // reads 1. Asking for a type that was never stored gives a null pointer.
    EXPECT_FALSE(state.manage<int>(2));
    EXPECT_EQ(*state.get<int>(), 1);
    EXPECT_EQ(state.get<double>(), nullptr);
    EXPECT_EQ(state_already_managed_text("app_lib::PendingFile"),
        "state for type 'app_lib::PendingFile' is already being managed");
}

} // namespace
