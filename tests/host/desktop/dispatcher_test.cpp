/*
 * Sends calls through the command dispatcher and checks what comes back to the page. A call is
 * matched by exact name, its arguments are decoded in the table's order, and then the body runs,
 * so a failure at one stage keeps the later ones from running. Many checks use the host's answer,
 * which gives the reply to one call; others take calls from a reply log to see whether the reply
 * is still pending after dispatch. The last test leaves the dispatcher out and gives exceptions
 * straight to answer_exception.
 */
#include "desktop/command_table.h"
#include "support/command_host.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using velmora::testing::ReplyLog;

using Host = velmora::testing::CommandHost;

// Parsing throws on malformed text, so a mistyped payload fails the test instead of being sent.
Payload json(std::string_view text) { return Payload { Json::parse(text) }; }

// The switch has no default label, so a compiler can warn when a new kind is not covered.
Json valid_value(ArgumentKind kind)
{
    switch (kind) {
    case ArgumentKind::text:
        return "a";
    case ArgumentKind::boolean:
        return true;
    case ArgumentKind::u32:
        return 4;
    case ArgumentKind::number:
        return 1.5;
    case ArgumentKind::i32_or_null:
        return -4;
    case ArgumentKind::text_list:
        return Json::array({ "a" });
    case ArgumentKind::bytes:
        return Json::array({ 0, 255 });
    }
    return nullptr;
}

TEST(DispatchCommand, OnlyExactNamesAreHandled)
{
    Host host;
    // The near misses include prefixes, a longer name, other case and white space. The entry with
    // length 18 is the 17 characters of a real name plus a zero byte; the length must be given,
    // since a plain literal would end at the zero and become the valid name.
    std::string const unhandled[] = {
        "desktop_show_main ",
        " desktop_show_main",
        "Desktop_show_main",
        "DESKTOP_SHOW_MAIN",
        "desktop_show_mai",
        "desktop-show-main",
        std::string("desktop_show_main\0", 18),
        "",
        "mesh_u",
        "shell.window.close",
        "desktop_is_context_menu_registered_",
        std::string(4096, 'd'),
    };
    for (auto const& name : unhandled) {
        auto call = host.log.call("main", name, json("{}"));
        auto answered = host.log.results().size();
        EXPECT_FALSE(dispatch_command(host.context, call)) << name;
        EXPECT_TRUE(call.reply.pending()) << "the shell answers an unhandled call: " << name;
        EXPECT_EQ(host.log.results().size(), answered) << name;
    }
}

// Over the fake desktop every body runs for real; what each answers is its own area's concern.
TEST(DispatchCommand, EveryCommandDecodesValidArgumentsAndReachesItsBody)
{
    Host host;
    // Pins the size of the table; adding or removing a command means changing this number.
    ASSERT_EQ(command_table().size(), 35u);
    for (auto const& record : command_table()) {
        EXPECT_EQ(find_command(record.name), &record);
        // Compares two null checks, so it fails both when a record has neither function and when
        // it has both.
        EXPECT_NE(record.run == nullptr, record.detach == nullptr) << record.name << " runs one way";
        Json payload = Json::object();
        for (auto const& argument : record.arguments)
            payload[std::string(argument.key)] = valid_value(argument.kind);
        auto result = host.answer(std::string(record.name), Payload { payload });
        // A body may refuse these values for its own reasons; what must not come back is a
        // decoding failure, the text for a command without a body, or the text for a call left
        // unanswered.
        EXPECT_FALSE(result.text.starts_with("invalid args")) << record.name << ": " << result.text;
        EXPECT_NE(result.text, not_available_text(record.name)) << "no command is left without a body";
        EXPECT_NE(result.text, Reply::unanswered_text) << record.name;
        if (record.name == "desktop_set_policy") {
            EXPECT_EQ(result.text, "null");
        }
    }
}

TEST(DispatchCommand, BadArgumentsAreAnsweredAndTheBodyDoesNotRun)
{
    struct Case {
        char const* command;
        char const* payload;
        char const* answer; // the decoding's failure, or what the body answered over the fakes
    };
    // Decoding stops at the first bad key, so an empty mesh_up names managementUrl and not
    // setupKey. For x, null and a missing key are both taken, but a fraction is not. Integer kinds
    // go by the JSON type, so 16.0 is refused although it is whole, and 4294967296 is one past the
    // top of u32. List elements are numbered from zero: in [0, 256] the bad one is element 1. A
    // payload that is no object counts as one without keys.
    Case const cases[] = {
        { "stage_show", R"({"width": 800, "height": 600})", "sin monitor" },
        { "stage_show", R"({"width": 800, "height": 600, "x": null, "y": 10})", "sin monitor" },
        { "stage_show", R"({"width": 800, "height": 600, "x": 10.5})",
            "invalid args `x` for command `stage_show`: expected null or an integer from -2147483648 to 2147483647, "
            "found the number 10.5" },
        { "stage_show", R"({"height": 600})",
            "invalid args `width` for command `stage_show`: command stage_show missing required key width" },
        { "mesh_up", R"({})",
            "invalid args `managementUrl` for command `mesh_up`: command mesh_up missing required key managementUrl" },
        { "mesh_up", R"({"managementUrl": "https://m"})",
            "invalid args `setupKey` for command `mesh_up`: command mesh_up missing required key setupKey" },
        { "desktop_set_autostart", R"({"enable": "true"})",
            "invalid args `enable` for command `desktop_set_autostart`: expected true or false, found the string "
            "\"true\"" },
        { "desktop_set_autostart", R"({"enable": 1})",
            "invalid args `enable` for command `desktop_set_autostart`: expected true or false, found the integer 1" },
        { "desktop_set_autostart", R"({"enable": false})", "null" },
        { "session_store", R"({"value": null})",
            "invalid args `value` for command `session_store`: expected a string, found null" },
        { "session_store", R"({"value": ""})", "null" },
        { "session_store", R"(["value"])",
            "invalid args `value` for command `session_store`: command session_store missing required key value" },
        { "session_store", R"("value")",
            "invalid args `value` for command `session_store`: command session_store missing required key value" },
        { "desktop_set_tray_icon", R"({"rgba": [], "width": 4294967296, "height": 1})",
            "invalid args `width` for command `desktop_set_tray_icon`: expected an integer from 0 to 4294967295, found "
            "the integer 4294967296" },
        { "desktop_set_tray_icon", R"({"rgba": [], "width": -1, "height": 1})",
            "invalid args `width` for command `desktop_set_tray_icon`: expected an integer from 0 to 4294967295, found "
            "the integer -1" },
        { "desktop_set_tray_icon", R"({"rgba": [], "width": 16.0, "height": 1})",
            "invalid args `width` for command `desktop_set_tray_icon`: expected an integer from 0 to 4294967295, found "
            "the number 16.0" },
        { "desktop_set_tray_icon", R"({"rgba": [0, 256], "width": 1, "height": 1})",
            "invalid args `rgba` for command `desktop_set_tray_icon`: element 1: expected an integer from 0 to 255, "
            "found the integer 256" },
        { "desktop_set_tray_icon", R"({"rgba": [], "width": 0, "height": 0})", "null" },
        // Commands without JSON arguments never look at the payload.
        { "desktop_show_main", R"([[[["anything"]]]])", "null" },
        { "stage_open_with_system", R"({"url": "https://box/a.pdf"})",
            "invalid args `name` for command `stage_open_with_system`: command stage_open_with_system missing required "
            "key name" },
        { "stage_open_with_system", R"({"name": "a.pdf", "url": 7})",
            "invalid args `url` for command `stage_open_with_system`: expected a string, found the integer 7" },
        { "stage_open_with_system", R"({"url": "https://box/a.pdf", "name": "a.pdf"})", "URL no permitida" },
    };
    Host host;
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.payload);
        auto result = host.answer(c.command, json(c.payload));
        EXPECT_EQ(result.text, c.answer);
    }

    // A raw-bytes payload reaches no command with a JSON argument; the others do not care.
    Payload bytes { std::vector<std::uint8_t> { 1, 2 } };
    EXPECT_EQ(host.answer("desktop_paste_text", bytes).text,
        "invalid args `text` for command `desktop_paste_text`: command desktop_paste_text expected a value for key "
        "text but the IPC call used a bytes payload");
    EXPECT_EQ(host.answer("stage_open_with_system", bytes).text,
        "invalid args `url` for command `stage_open_with_system`: command stage_open_with_system expected a value "
        "for key url but the IPC call used a bytes payload");
    // With no arguments to decode the payload is not looked at, so the body runs and lists the
    // fake desktop's apps.
    EXPECT_EQ(host.answer("desktop_list_apps", bytes).text, "[]");
}

TEST(DispatchCommand, SetPolicyReplacesTheWholePolicyOnlyWhenEveryKeyDecodes)
{
    Host host;
    auto first = host.answer(
        "desktop_set_policy", json(R"({"verbs": ["open_url"], "strictApps": true, "allowedApps": ["Notas"]})"));
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.text, "null");
    EXPECT_EQ(host.policy.snapshot().verbs, std::set<std::string> { "open_url" });

    // The first two keys decode and would empty the policy, but the third is missing, so nothing
    // is stored: the new policy takes effect whole or not at all.
    auto missing = host.answer("desktop_set_policy", json(R"({"verbs": [], "strictApps": false})"));
    EXPECT_EQ(missing.text,
        "invalid args `allowedApps` for command `desktop_set_policy`: command desktop_set_policy missing required key "
        "allowedApps");
    auto kept = host.policy.snapshot();
    EXPECT_EQ(kept.verbs, std::set<std::string> { "open_url" });
    EXPECT_TRUE(kept.strict_apps);
    EXPECT_EQ(kept.allowed_apps, std::set<std::string> { "Notas" });

    // Empty lists are valid values and replace the old sets; they are not merged into them.
    EXPECT_TRUE(host.answer("desktop_set_policy", json(R"({"verbs": [], "strictApps": false, "allowedApps": []})")).ok);
    auto empty = host.policy.snapshot();
    EXPECT_TRUE(empty.verbs.empty());
    EXPECT_FALSE(empty.strict_apps);
    EXPECT_TRUE(empty.allowed_apps.empty());
}

TEST(DispatchCommand, AFloodIsAnsweredOncePerCallAndInOrder)
{
    Host host;
    constexpr int calls = 5000;
    for (int i = 0; i < calls; ++i) {
        auto value = "v" + std::to_string(i);
        // Odd calls send a string and even ones an integer. The refusals quote their integer, so
        // they show the order; the accepted calls all answer the same null.
        host.dispatch("session_store", Payload { Json { { "value", i % 2 ? Json(value) : Json(i) } } });
    }
    auto results = host.log.results();
    ASSERT_EQ(results.size(), static_cast<std::size_t>(calls));
    for (int i = 0; i < calls; ++i) {
        auto expected = i % 2
            ? std::string("null")
            : "invalid args `value` for command `session_store`: expected a string, found the integer "
                + std::to_string(i);
        ASSERT_EQ(results[i].text, expected) << i;
    }
}

TEST(DispatchCommand, TaskCallsAreHandedOverWholeAndAnsweredExactlyOnce)
{
    // Declared outside the block so that it outlives the host: replies sent while the host shuts
    // down still land in it.
    ReplyLog log;
    {
        Host host;
        constexpr std::size_t calls = 200;
        for (std::size_t i = 0; i < calls; ++i) {
            auto call = log.call("stage", "stage_open_with_system",
                i % 2 ? json(R"({"url": "u", "name": "n"})") : json(R"({"url": "u"})"));
            ASSERT_TRUE(dispatch_command(host.context, call));
            EXPECT_FALSE(call.reply.pending()) << "the task owns the reply now";
        }
        // The first 200 answers must be in before more calls are queued, because the counting
        // below takes the first 200 results as this batch.
        ASSERT_TRUE(log.wait_for(calls));
        // Shutting the pool down with calls still queued answers those too, once.
        for (std::size_t i = 0; i < calls; ++i) {
            auto call = log.call("stage", "stage_open_with_system", json(R"({"url": "u", "name": "n"})"));
            dispatch_command(host.context, call);
        }
    }
    auto results = log.results();
    ASSERT_EQ(results.size(), 400u);
    std::size_t missing_name = 0;
    // Counts instead of comparing by index, so the tasks may finish in any order. Even calls lack
    // the name, which makes 100 of 200.
    for (std::size_t i = 0; i < 200; ++i)
        missing_name += results[i].text.find("missing required key name") != std::string::npos;
    EXPECT_EQ(missing_name, 100u);
    for (auto const& result : results)
        EXPECT_FALSE(result.ok);
}

} // namespace

namespace {

TEST(AnswerException, TellsThePageOnceAndNeverTwice)
{
    ReplyLog log;
    struct Case {
        std::exception_ptr error;
        char const* text;
    };
    // An exception that is not derived from std::exception, here the int 42, has no message to
    // add, so the text ends after the command's name.
    Case const cases[] = {
        { std::make_exception_ptr(std::runtime_error("sin memoria")), "error interno en mesh_up: sin memoria" },
        { std::make_exception_ptr(42), "error interno en mesh_up" },
    };
    for (auto const& c : cases) {
        auto reply = log.reply();
        answer_exception(reply, "mesh_up", c.error);
        EXPECT_FALSE(reply.pending());
    }
    auto answered = log.reply();
    // This reply is already used, so the exception that follows adds nothing: three results in
    // all, the last being this success.
    answered.success("null");
    answer_exception(answered, "mesh_up", cases[0].error);

    auto results = log.results();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].text, cases[0].text);
    EXPECT_EQ(results[1].text, cases[1].text);
    EXPECT_TRUE(results[2].ok);
}

} // namespace
