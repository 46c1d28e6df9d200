// The desktop contract file is what the pages (and the fake host of the UI tests) rely on; the
// compiled configuration, the command table and the dispatcher must say the same.

#include "desktop/arguments.h"
#include "desktop/command_table.h"
#include "desktop/desktop_events.h"
#include "platform/app.h"
#include "platform/bridge_envelope.h"
#include "startup/app_context.h"
#include "support/command_host.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace velmora {
AssetTable fixture_asset_table();
}

namespace {

using namespace velmora;

// Parsed once, on first use. The path starts from __FILE__, so the source tree must be present
// where the test runs. Parsing is told not to throw: bad JSON gives a discarded value, which the
// command table test asserts against.
Json const& contract()
{
    static Json const loaded = [] {
        auto path = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "contract" / "desktop-contract.json";
        std::ifstream file(path);
        EXPECT_TRUE(file) << path;
        return Json::parse(file, nullptr, false);
    }();
    return loaded;
}

ResolvedAcl const& compiled_acl()
{
    // The whole context is kept in the static, because the function hands out a reference into it.
    static AppContext const context = [] {
        auto built = create_app_context(fixture_asset_table());
        EXPECT_TRUE(built.ok());
        return std::move(built).value();
    }();
    return context.access.resolved;
}

std::vector<std::string> strings(Json const& list) { return list.get<std::vector<std::string>>(); }

// A value every kind refuses, and one each kind takes.
Json const refused_by_every_kind = Json::object({ { "not", "a value" } });

// The values sit on the edges where a kind has them: the largest u32, the smallest i32, and both
// ends of a byte. An unknown kind fails the test but still returns a value, so the remaining kinds
// are tried.
Json accepted_by(std::string const& kind)
{
    if (kind == "text")
        return "texto";
    if (kind == "bool")
        return false;
    if (kind == "u32")
        return 4294967295u;
    if (kind == "number")
        return -0.5;
    if (kind == "i32_or_null")
        return -2147483648;
    if (kind == "text_list")
        return Json::array({ "a", "" });
    if (kind == "bytes")
        return Json::array({ 255, 0 });
    ADD_FAILURE() << "unknown kind " << kind;
    return nullptr;
}

TEST(DesktopContract, CommandTableHasTheContractsNamesKeysAndKinds)
{
    ASSERT_FALSE(contract().is_discarded());
    auto const& commands = contract().at("commands");
    auto table = command_table();
    // The loop below indexes both lists by the same i, so unequal sizes must stop the test here.
    ASSERT_EQ(commands.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto const& listed = commands[i];
        auto const& record = table[i];
        SCOPED_TRACE(record.name);
        EXPECT_EQ(listed.at("name").get<std::string>(), record.name);
        // Compares addresses: the lookup must give this very record, so two records with one name
        // would fail.
        EXPECT_EQ(find_command(record.name), &record);
        auto const& args = listed.at("args");
        ASSERT_EQ(args.size(), record.arguments.size());
        for (std::size_t j = 0; j < args.size(); ++j) {
            EXPECT_EQ(args[j].at("key").get<std::string>(), record.arguments[j].key);
            EXPECT_EQ(args[j].at("kind").get<std::string>(), argument_kind_name(record.arguments[j].kind));
        }
    }
}

// Independently of the table's own lists: the contract's kinds are accepted, and the contract's
// order is the order in which a bad key is found.
TEST(DesktopContract, DispatcherDecodesTheContractsKeysInItsOrder)
{
    velmora::testing::CommandHost host;
    for (auto const& command : contract().at("commands")) {
        auto name = command.at("name").get<std::string>();
        SCOPED_TRACE(name);
        Json valid = Json::object();
        for (auto const& arg : command.at("args"))
            valid[arg.at("key").get<std::string>()] = accepted_by(arg.at("kind").get<std::string>());

        auto accepted = host.answer(name, Payload { valid });
        // Only the decoding is judged here; the body may still refuse the call for its own
        // reasons.
        EXPECT_EQ(accepted.text.find("invalid args"), std::string::npos) << accepted.text;

        for (auto const& arg : command.at("args")) {
            auto key = arg.at("key").get<std::string>();
            // Starts again from the valid arguments, so just this key is bad in the first call.
            Json bad = valid;
            bad[key] = refused_by_every_kind;
            auto refused = host.answer(name, Payload { bad });
            // rfind with position 0 is a prefix test: what was expected and found may follow
            // freely.
            EXPECT_EQ(refused.text.rfind("invalid args `" + key + "` for command `" + name + "`: expected ", 0), 0u)
                << refused.text;

            // Everything from this key on is bad: still this key's failure.
            bool from_here = false;
            // For keys a, b and c with b in turn, a stays valid while b and c turn bad. The answer
            // must equal the one for b alone, which shows that decoding stops at the first bad key
            // in the contract's order.
            for (auto const& later : command.at("args")) {
                from_here = from_here || later.at("key") == key;
                if (from_here)
                    bad[later.at("key").get<std::string>()] = refused_by_every_kind;
            }
            EXPECT_EQ(host.answer(name, Payload { bad }).text, refused.text);
        }
    }
}

TEST(DesktopContract, CompiledAclGrantsExactlyTheContractsWindows)
{
    auto const windows = strings(contract().at("windows"));
    // Gathers the names from both lists, so that the loop over the compiled rules can find a grant
    // the contract lacks.
    std::set<std::string> listed;
    auto check = [&](Json const& entries) {
        for (auto const& entry : entries) {
            auto name = entry.at("name").get<std::string>();
            listed.insert(name);
            auto allowed = strings(entry.at("windows"));
            for (auto const& window : windows) {
                // Each name is tried against each window and compared both ways, so a missing
                // grant fails as well as a surplus one.
                bool expected = std::find(allowed.begin(), allowed.end(), window) != allowed.end();
                EXPECT_EQ(acl_allows(compiled_acl(), name, window), expected) << name << " in " << window;
            }
        }
    };
    check(contract().at("commands"));
    check(contract().at("shell_operations"));

    // Nothing is granted that the contract does not list, and no name is granted to a stranger.
    for (auto const& [name, grants] : compiled_acl()) {
        EXPECT_TRUE(listed.count(name)) << name << " is granted but not in the contract";
        EXPECT_FALSE(acl_allows(compiled_acl(), name, "popup")) << name;
    }
    // Names match exactly: a trailing space or a capital letter gives no access.
    EXPECT_FALSE(acl_allows(compiled_acl(), "desktop_show_main ", "main"));
    EXPECT_FALSE(acl_allows(compiled_acl(), "Desktop_show_main", "main"));
}

TEST(DesktopContract, ShellTextsAndEventsAreTheContracts)
{
    auto const& texts = contract().at("texts");
    // Passing "{}" for each argument turns the built text back into the contract's pattern,
    // placeholders included.
    EXPECT_EQ(texts.at("invalid_args").get<std::string>(), invalid_args_text("{}", "{}", "{}"));
    EXPECT_EQ(texts.at("missing_key").get<std::string>(), missing_key_detail("{}", "{}"));
    EXPECT_EQ(texts.at("bytes_payload").get<std::string>(), bytes_payload_detail("{}", "{}"));
    EXPECT_EQ(texts.at("not_allowed").get<std::string>(), not_allowed_text("{}"));
    EXPECT_EQ(texts.at("host_event").get<std::string>(), host_event_refusal_text("{}"));

    // The desktop events first, then the shell's own that each window hears of itself.
    auto const& events = contract().at("events");
    ASSERT_EQ(events.size(), desktop_event_routes.size() + window_geometry_events.size());
    for (std::size_t i = 0; i < desktop_event_routes.size(); ++i) {
        EXPECT_EQ(events[i].at("name").get<std::string>(), desktop_event_routes[i].name);
        // An empty only_window stands for a broadcast, which the contract writes as "every
        // window".
        auto to = events[i].at("to").get<std::string>();
        EXPECT_EQ(
            to, desktop_event_routes[i].only_window.empty() ? "every window" : desktop_event_routes[i].only_window);
    }
    for (std::size_t i = 0; i < window_geometry_events.size(); ++i) {
        // The geometry events follow the desktop ones, so their index is shifted by that count.
        auto const& event = events[desktop_event_routes.size() + i];
        EXPECT_EQ(event.at("name").get<std::string>(), window_geometry_events[i]);
        EXPECT_EQ(event.at("to").get<std::string>(), "its own window");
    }
}

} // namespace
