// The shell's grant rules over a manifest of the test's own, apart from the program's data.

#include "platform/acl.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

std::vector<CommandPermission> const manifest {
    { "allow-tool-run", { "tool_run" }, {} },
    { "deny-tool-run", {}, { "tool_run" } },
};

ResolvedAcl resolved(std::vector<WindowCapability> const& capabilities)
{
    auto acl = resolve_acl(capabilities, manifest);
    EXPECT_TRUE(acl.ok()) << (acl.ok() ? "" : acl.error().text);
    return acl.ok() ? std::move(acl).value() : ResolvedAcl {};
}

TEST(Acl, GrantsFollowThePermissionKindAndTheWindowPattern)
{
    auto const acl = resolved({
        { "panels", "panel-*", { "allow-tool-run", shell_default_set_identifier(ShellService::window) } },
        { "lone", "lone", { shell_operation_identifier("shell.window.close"), "deny-tool-run" } },
    });
    struct Case {
        char const* name;
        char const* window;
        bool allowed;
    };
    Case const cases[] = {
        { "tool_run", "panel-1", true },
        { "tool_run", "panel-", true },
        { "tool_run", "panel", false },
        { "tool_run", "lone", false }, // a deny grants nothing
        { "shell.window.outer_size", "panel-1", true }, // in the window service's default set
        { "shell.window.close", "panel-1", false }, // outside it: granted alone or not at all
        { "shell.window.close", "lone", true },
        { "shell.window.outer_size", "lone", false },
        { "shell.app.version", "panel-1", false }, // another service's default set
        { "no_such_command", "panel-1", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(acl_allows(acl, c.name, c.window), c.allowed) << c.name << " in " << c.window;
}

TEST(Acl, AnIdentifierThatNamesNoPermissionOrABadPatternIsADefect)
{
    struct Case {
        WindowCapability capability;
        char const* error;
    };
    Case const cases[] = {
        { { "typo", "main", { "allow-tool-ru" } }, "unknown permission \"allow-tool-ru\" in typo" },
        // An operation of a default set is granted through its set only.
        { { "alone", "main", { shell_operation_identifier("shell.window.outer_size") } },
            "unknown permission \"shell:allow-shell.window.outer_size\" in alone" },
        { { "pattern", "main window", { "allow-tool-run" } }, "invalid window label pattern \"main window\"" },
    };
    for (auto const& c : cases) {
        auto acl = resolve_acl(std::vector { c.capability }, manifest);
        ASSERT_FALSE(acl.ok()) << c.capability.identifier;
        EXPECT_EQ(acl.error().text, c.error);
    }
}

} // namespace
