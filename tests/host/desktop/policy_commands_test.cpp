/*
 * Tests the client policy and the commands that open and list installed apps, with a fake in place
 * of the real app source. A policy starts empty and is replaced as a whole by desktop_set_policy;
 * desktop_open_app consults it before it reads the app list, then picks a match and launches it.
 * The fake counts list reads and records launches, so a test can tell a refusal by policy from a
 * failed search or a failed start.
 */
#include "desktop/policy_commands.h"

#include "support/fake_app_source.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using namespace velmora::testing;

TEST(ClientPolicy, StartsRefusingEveryVerb)
{
    PolicyState policy;
    for (char const* verb : { "open_app", "open_url", "screenshot" })
        EXPECT_FALSE(policy_allows(policy, verb)) << verb;

    // The requested app is installed, so the refusal can come from the policy alone.
    FakeAppSource apps(std::vector<AppEntry> { { "Notepad", "n" } });
    auto refused = desktop_open_app(policy, apps, "Notepad");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "open_app no está permitido (política del cliente)");
    EXPECT_EQ(apps.collections(), 0); // nothing is read before the check
    EXPECT_TRUE(apps.launched().empty());
}

TEST(ClientPolicy, IsReplacedWholeAndMatchedByExactBytes)
{
    PolicyState policy;
    // "open_app" is given twice and appears once in the snapshot, which holds the verbs in a set.
    auto set = desktop_set_policy(policy, { { "open_app", "open_app", "custom" }, true, { "Notepad" } });
    ASSERT_TRUE(set);
    EXPECT_EQ(set.value(), Json(nullptr));
    EXPECT_TRUE(policy_allows(policy, "open_app"));
    EXPECT_FALSE(policy_allows(policy, "open_url"));
    EXPECT_FALSE(policy_allows(policy, "Open_App"));
    EXPECT_FALSE(policy_allows(policy, "open_app "));
    auto snapshot = policy.snapshot();
    EXPECT_EQ(snapshot.verbs, (std::set<std::string> { "custom", "open_app" }));
    EXPECT_TRUE(snapshot.strict_apps);

    // Nothing carries over from the earlier policy: "Open_App" differs in case and does not permit
    // "open_app", and the app list becomes empty.
    ASSERT_TRUE(desktop_set_policy(policy, { { "Open_App", "screenshot" }, false, {} }));
    EXPECT_FALSE(policy_allows(policy, "open_app"));
    EXPECT_TRUE(policy_allows(policy, "screenshot"));
    snapshot = policy.snapshot();
    EXPECT_FALSE(snapshot.strict_apps);
    EXPECT_TRUE(snapshot.allowed_apps.empty());

    ASSERT_TRUE(desktop_set_policy(policy, { {}, false, {} }));
    EXPECT_FALSE(policy_allows(policy, "screenshot"));
}

TEST(OpenApp, StartsTheBestMatchAndRepliesItsNameAsOnDisk)
{
    PolicyState policy;
    ASSERT_TRUE(desktop_set_policy(policy, { { "open_app" }, false, {} }));
    FakeAppSource apps({ { "Microsoft Word", "m/Microsoft Word.lnk" }, { "Uninstall Word", "m/Uninstall Word.lnk" } });

    auto opened = desktop_open_app(policy, apps, "word microsoft");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.value(), Json("Microsoft Word"));
    ASSERT_EQ(apps.launched().size(), 1u);
    EXPECT_EQ(apps.launched()[0].path, "m/Microsoft Word.lnk");

    // "Uninstall Word" is in the source and still not found. The error quotes the request
    // unchanged, including the spaces around "  Excel ".
    for (char const* requested : { "Uninstall Word", "  Excel ", "¿?" }) {
        auto missing = desktop_open_app(policy, apps, requested);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().text, std::string("no encontré '") + requested + "' entre tus apps instaladas");
    }
    EXPECT_EQ(apps.launched().size(), 1u);
}

TEST(OpenApp, HonoursStrictAppsAndReportsAFailedStart)
{
    PolicyState policy;
    FakeAppSource apps({ { "Notepad", "n" }, { "Paint", "p" } });

    // In strict mode an empty list permits no app, whereas the test above opens Word with an empty
    // list and strict mode off.
    ASSERT_TRUE(desktop_set_policy(policy, { { "open_app" }, true, {} }));
    EXPECT_EQ(
        desktop_open_app(policy, apps, "Notepad").error().text, "no encontré 'Notepad' entre tus apps instaladas");
    ASSERT_TRUE(desktop_set_policy(policy, { { "open_app" }, true, { "notepad", "Paint" } }));
    // The allowed list is matched with its letter case, so "notepad" does not admit "Notepad". The
    // request itself may differ in case: "paint" finds "Paint".
    EXPECT_FALSE(desktop_open_app(policy, apps, "Notepad"));
    EXPECT_TRUE(desktop_open_app(policy, apps, "paint"));

    apps.fail_launches_with("Failed to execute child process (os error 8)");
    auto failed = desktop_open_app(policy, apps, "Paint");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text, "Failed to execute child process (os error 8)");
    EXPECT_TRUE(policy.snapshot().strict_apps); // a failure leaves the policy as it was
}

TEST(ListApps, WritesNameThenPathInTheChoosersOrder)
{
    // "Zoom" and "zoom" count as one app, and the entry listed first stays with its own path. The
    // result is in name order, so Atlas moves to the front.
    FakeAppSource apps({ { "Zoom", "m/Zoom.lnk" }, { "zoom", "u/zoom.lnk" }, { "Atlas", "u/Atlas.lnk" } });
    auto listed = desktop_list_apps(apps);
    ASSERT_TRUE(listed);
    EXPECT_EQ(
        write_json(listed.value()), R"([{"name":"Atlas","path":"u/Atlas.lnk"},{"name":"Zoom","path":"m/Zoom.lnk"}])");

    FakeAppSource none;
    EXPECT_EQ(write_json(desktop_list_apps(none).value()), "[]");
}

} // namespace
