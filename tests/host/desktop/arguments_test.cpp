/*
 * Checks how the JSON payload of a command is decoded into typed arguments, and the exact text of
 * each refusal. A single value goes through decode_argument, which takes a payload, a command name
 * and a key with its kind, and gives either a value or an error. The tables compare the value as
 * JSON text and the error as a whole sentence, so changed wording fails as surely as changed
 * behaviour. The last test covers decode_arguments, which fills a whole struct from one payload
 * and reports only the first bad key.
 */
#include "desktop/arguments.h"
#include "desktop/command_args.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

// A decoded value as JSON text, so one table can hold the results of every kind.
std::string shown(ArgumentValue const& value)
{
    // The visitor is instantiated for every alternative of the variant, so a new kind of value
    // must either convert to Json or get a branch of its own. A double is written with its
    // fraction, which is why 800 decoded as a number is expected as "800.0".
    return std::visit(
        [](auto const& alternative) -> std::string {
            using T = std::decay_t<decltype(alternative)>;
            // An optional is unwrapped by hand, and "none" keeps an absent value apart from any
            // integer.
            if constexpr (std::is_same_v<T, std::optional<std::int32_t>>)
                return alternative ? std::to_string(*alternative) : "none";
            else
                return write_json(Json(alternative));
        },
        value);
}

// Json::parse throws on malformed text, so a slip in a table raises an exception here and never
// reaches the decoder as a payload.
Payload json_payload(std::string_view text) { return Payload { Json::parse(text) }; }

// Builds the full sentence around a detail: "k" and "expected a string, found null" give "invalid
// args `k` for command `probe`: expected a string, found null". The command name is fixed, so it
// only suits calls made as "probe".
std::string failure_of(std::string_view key, std::string_view detail)
{
    return "invalid args `" + std::string(key) + "` for command `probe`: " + std::string(detail);
}

// Each row sets either decoded or detail and leaves the other null; a null decoded is what selects
// the refusal checks.
struct Case {
    ArgumentKind kind;
    char const* payload; // JSON text of the whole payload; the key is "k"
    char const* decoded; // the value as JSON text ("none" for no value), or null when refused
    char const* detail; // the failure's detail when refused
};

TEST(DecodeArgument, EachKindAcceptsOnlyItsOwnJsonType)
{
    // The JSON type decides, not the value: 16.0 is whole but is refused as u32, and 1e3 is read
    // as a floating-point number and shown as 1000.0. The number kind does take integers and
    // converts them. Ranges must be checked before narrowing, because cutting -1 or
    // 18446744073709551615 to 32 bits would give 4294967295, a valid u32. Only i32_or_null accepts
    // null or a missing key. In lists the message counts elements from 0, so ["a", 1] fails at
    // element 1.
    Case const cases[] = {
        { ArgumentKind::text, R"({"k": ""})", R"("")", nullptr },
        { ArgumentKind::text, R"({"k": "ñandú \"x\""})", R"("ñandú \"x\"")", nullptr },
        { ArgumentKind::text, R"({"k": null})", nullptr, "expected a string, found null" },
        { ArgumentKind::text, R"({"k": 5})", nullptr, "expected a string, found the integer 5" },
        { ArgumentKind::text, R"({"k": ["a"]})", nullptr, "expected a string, found an array" },

        { ArgumentKind::boolean, R"({"k": true})", "true", nullptr },
        { ArgumentKind::boolean, R"({"k": false})", "false", nullptr },
        { ArgumentKind::boolean, R"({"k": "true"})", nullptr, R"(expected true or false, found the string "true")" },
        { ArgumentKind::boolean, R"({"k": 1})", nullptr, "expected true or false, found the integer 1" },
        { ArgumentKind::boolean, R"({"k": 0})", nullptr, "expected true or false, found the integer 0" },
        { ArgumentKind::boolean, R"({"k": null})", nullptr, "expected true or false, found null" },

        { ArgumentKind::u32, R"({"k": 0})", "0", nullptr },
        { ArgumentKind::u32, R"({"k": 4294967295})", "4294967295", nullptr },
        { ArgumentKind::u32, R"({"k": 4294967296})", nullptr,
            "expected an integer from 0 to 4294967295, found the integer 4294967296" },
        { ArgumentKind::u32, R"({"k": -1})", nullptr,
            "expected an integer from 0 to 4294967295, found the integer -1" },
        { ArgumentKind::u32, R"({"k": 16.0})", nullptr,
            "expected an integer from 0 to 4294967295, found the number 16.0" },
        { ArgumentKind::u32, R"({"k": 3.0})", nullptr,
            "expected an integer from 0 to 4294967295, found the number 3.0" },
        { ArgumentKind::u32, R"({"k": 1e3})", nullptr,
            "expected an integer from 0 to 4294967295, found the number 1000.0" },
        { ArgumentKind::u32, R"({"k": 18446744073709551615})", nullptr,
            "expected an integer from 0 to 4294967295, found the integer 18446744073709551615" },
        { ArgumentKind::u32, R"({"k": "7"})", nullptr,
            R"(expected an integer from 0 to 4294967295, found the string "7")" },

        { ArgumentKind::number, R"({"k": 10.5})", "10.5", nullptr },
        { ArgumentKind::number, R"({"k": 800})", "800.0", nullptr },
        { ArgumentKind::number, R"({"k": -3})", "-3.0", nullptr },
        { ArgumentKind::number, R"({"k": null})", nullptr, "expected a number, found null" },
        { ArgumentKind::number, R"({"k": "1"})", nullptr, R"(expected a number, found the string "1")" },

        { ArgumentKind::i32_or_null, R"({"k": null})", "none", nullptr },
        { ArgumentKind::i32_or_null, R"({})", "none", nullptr },
        { ArgumentKind::i32_or_null, R"([1, 2])", "none", nullptr },
        { ArgumentKind::i32_or_null, R"({"k": -2147483648})", "-2147483648", nullptr },
        { ArgumentKind::i32_or_null, R"({"k": 2147483647})", "2147483647", nullptr },
        { ArgumentKind::i32_or_null, R"({"k": 2147483648})", nullptr,
            "expected null or an integer from -2147483648 to 2147483647, found the integer 2147483648" },
        { ArgumentKind::i32_or_null, R"({"k": 10.5})", nullptr,
            "expected null or an integer from -2147483648 to 2147483647, found the number 10.5" },
        { ArgumentKind::i32_or_null, R"({"k": "10"})", nullptr,
            R"(expected null or an integer from -2147483648 to 2147483647, found the string "10")" },

        { ArgumentKind::text_list, R"({"k": []})", "[]", nullptr },
        { ArgumentKind::text_list, R"({"k": ["a", "b"]})", R"(["a","b"])", nullptr },
        { ArgumentKind::text_list, R"({"k": null})", nullptr, "expected an array of strings, found null" },
        { ArgumentKind::text_list, R"({"k": ["a", 1]})", nullptr, "element 1: expected a string, found the integer 1" },
        { ArgumentKind::text_list, R"({"k": "a"})", nullptr, R"(expected an array of strings, found the string "a")" },

        { ArgumentKind::bytes, R"({"k": []})", "[]", nullptr },
        { ArgumentKind::bytes, R"({"k": [0, 255]})", "[0,255]", nullptr },
        { ArgumentKind::bytes, R"({"k": [1, 256]})", nullptr,
            "element 1: expected an integer from 0 to 255, found the integer 256" },
        { ArgumentKind::bytes, R"({"k": [-1]})", nullptr,
            "element 0: expected an integer from 0 to 255, found the integer -1" },
        { ArgumentKind::bytes, R"({"k": [1.0]})", nullptr,
            "element 0: expected an integer from 0 to 255, found the number 1.0" },
        { ArgumentKind::bytes, R"({"k": {}})", nullptr,
            "expected an array of integers from 0 to 255, found an object" },

        // Absent keys and payloads that are not objects: only i32-or-null decodes (above).
        { ArgumentKind::text, R"({"K": "a", "other": 1})", nullptr, "command probe missing required key k" },
        { ArgumentKind::boolean, R"(["k"])", nullptr, "command probe missing required key k" },
        { ArgumentKind::bytes, R"("k")", nullptr, "command probe missing required key k" },
        { ArgumentKind::number, R"(null)", nullptr, "command probe missing required key k" },
    };
    for (auto const& c : cases) {
        // All rows share the same assertions, so the trace is what tells which kind and payload
        // failed.
        SCOPED_TRACE(std::string(argument_kind_name(c.kind)) + " " + c.payload);
        auto result = decode_argument(json_payload(c.payload), "probe", { "k", c.kind });
        if (c.decoded) {
            // ASSERT ends the whole test at the first wrong row, which is needed because the next
            // line reads a value that a failed result does not have. The streamed text is
            // evaluated only on failure, when the error does exist.
            ASSERT_TRUE(result.ok()) << result.error().text;
            EXPECT_EQ(shown(result.value()), c.decoded);
        } else {
            // Here the roles are reversed: the value is read for the message only if decoding
            // unexpectedly succeeded.
            ASSERT_FALSE(result.ok()) << shown(result.value());
            EXPECT_EQ(result.error().text, failure_of("k", c.detail));
        }
    }
}

TEST(DecodeArgument, RawBytesPayloadFailsForEveryKind)
{
    Payload bytes { std::vector<std::uint8_t> { 1, 2, 3 } };
    // A bytes payload has no keys to look up. Even i32_or_null, which takes a JSON payload without
    // the key as no value, must refuse it, or a call of the wrong form would pass for one with its
    // optional arguments left out.
    for (auto kind : { ArgumentKind::text, ArgumentKind::boolean, ArgumentKind::u32, ArgumentKind::number,
             ArgumentKind::i32_or_null, ArgumentKind::text_list, ArgumentKind::bytes }) {
        auto result = decode_argument(bytes, "stage_show", { "x", kind });
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text,
            "invalid args `x` for command `stage_show`: command stage_show expected a value for key x but the IPC call "
            "used a bytes payload");
    }
}

TEST(DecodeArgument, HostileValuesAreDescribedWithoutBeingEchoedOrWalked)
{
    // A huge string is accepted as text, and quoted only in part when refused; the cut keeps whole
    // characters.
    std::string huge(1 << 20, 'a');
    // The string is 1,048,576 bytes long, and its full size must come through: the limit on
    // quoting applies to error texts, not to accepted values.
    auto accepted = decode_argument(Payload { Json { { "k", huge } } }, "probe", { "k", ArgumentKind::text });
    ASSERT_TRUE(accepted.ok());
    EXPECT_EQ(std::get<std::string>(accepted.value()).size(), huge.size());

    auto refused = decode_argument(Payload { Json { { "k", huge } } }, "probe", { "k", ArgumentKind::boolean });
    ASSERT_FALSE(refused.ok());
    // The quote holds the first 40 bytes, and the dots stand after the closing quotation mark, so
    // they cannot be taken for part of the value.
    EXPECT_EQ(refused.error().text,
        failure_of("k", "expected true or false, found the string \"" + std::string(40, 'a') + "\"..."));

    // Each ñ takes two bytes in UTF-8, so 30 of them make 60 bytes and the 40-byte cut keeps 20.
    // The limit therefore counts bytes: with 40 characters allowed, this string would have been
    // quoted whole.
    std::string accents;
    for (int i = 0; i < 30; ++i)
        accents += "ñ";
    auto cut = decode_argument(Payload { Json { { "k", accents } } }, "probe", { "k", ArgumentKind::u32 });
    ASSERT_FALSE(cut.ok());
    EXPECT_NE(cut.error().text.find("\"" + accents.substr(0, 40) + "\"..."), std::string::npos);

    // Invalid UTF-8 inside a refused string is replaced in the text, never thrown on.
    auto invalid
        = decode_argument(Payload { Json { { "k", std::string("a\xff") } } }, "probe", { "k", ArgumentKind::number });
    ASSERT_FALSE(invalid.ok());
    // The byte 0xFF cannot occur in UTF-8 and comes out as EF BF BD, the encoding of the
    // replacement character U+FFFD. No dots follow, since the string is short enough to be quoted
    // whole.
    EXPECT_EQ(invalid.error().text, failure_of("k", "expected a number, found the string \"a\xef\xbf\xbd\""));

    // Deep nesting under a key is refused by its type alone.
    std::string deep(100000, '[');
    // The closing brackets make it valid JSON, an array nested 100,000 levels deep. Writing such a
    // value out for the message would mean descending through all of them, whereas naming its type
    // needs only the outermost.
    deep += std::string(100000, ']');
    auto nested = Json::parse(deep);
    auto deep_result
        = decode_argument(Payload { Json { { "k", std::move(nested) } } }, "probe", { "k", ArgumentKind::text });
    // The expected text is the same as for the short array ["a"] in the table above, with nothing
    // of the content in it.
    ASSERT_FALSE(deep_result.ok());
    EXPECT_EQ(deep_result.error().text, failure_of("k", "expected a string, found an array"));
}

TEST(DecodeArguments, FillsTheStructInOrderAndStopsAtTheFirstFailure)
{
    // The lambda returns a value, so it cannot use ASSERT, which needs a void function. It records
    // the failure with EXPECT and returns default arguments, and the value is never read from a
    // failed result.
    auto shown_stage = [](char const* text) {
        auto args = decode_arguments<StageShowArgs>(json_payload(text), "stage_show");
        EXPECT_TRUE(args.ok()) << (args.ok() ? "" : args.error().text);
        return args.ok() ? args.value() : StageShowArgs {};
    };
    // The integers 800 and 600 arrive as doubles, and the missing x and y are accepted as having
    // no value.
    auto plain = shown_stage(R"({"width": 800, "height": 600})");
    EXPECT_EQ(plain.width, 800.0);
    EXPECT_EQ(plain.height, 600.0);
    EXPECT_FALSE(plain.x.has_value());
    EXPECT_FALSE(plain.y.has_value());

    // An explicit null means the same as a missing key, and a key the struct does not know, here
    // "extra", is ignored.
    auto placed = shown_stage(R"({"width": 800.5, "height": 600, "x": null, "y": 10, "extra": [1]})");
    EXPECT_EQ(placed.width, 800.5);
    EXPECT_FALSE(placed.x.has_value());
    // Comparing the optional directly also covers absence, because an empty optional never equals
    // 10.
    EXPECT_EQ(placed.y, 10);

    // Both keys are bad: only the first in decoding order is reported.
    auto both = decode_arguments<StageShowArgs>(
        json_payload(R"({"width": 800, "height": 600, "x": 10.5, "y": "a"})"), "stage_show");
    // y is wrong as well, but the whole text is compared, so any mention of it would fail the
    // test.
    ASSERT_FALSE(both.ok());
    EXPECT_EQ(both.error().text,
        "invalid args `x` for command `stage_show`: expected null or an integer from -2147483648 to 2147483647, found "
        "the number 10.5");

    // An empty object lacks the required key, and the message names it as spelled in the JSON,
    // managementUrl, which is the name the calling page knows.
    auto mesh = decode_arguments<MeshUpArgs>(json_payload("{}"), "mesh_up");
    ASSERT_FALSE(mesh.ok());
    EXPECT_EQ(mesh.error().text,
        "invalid args `managementUrl` for command `mesh_up`: command mesh_up missing required "
        "key managementUrl");

    auto policy = decode_arguments<ClientPolicy>(
        json_payload(
            R"({"verbs": ["open_url", "open_url", "screenshot"], "strictApps": true, "allowedApps": ["Notas"]})"),
        "desktop_set_policy");
    ASSERT_TRUE(policy.ok());
    // The list is stored as a set, so the repeated "open_url" is no error and three elements
    // become two.
    EXPECT_EQ(policy.value().verbs, (std::set<std::string> { "open_url", "screenshot" }));
    EXPECT_TRUE(policy.value().strict_apps);
    EXPECT_EQ(policy.value().allowed_apps, (std::set<std::string> { "Notas" }));

    // Zero sizes and an empty pixel list are valid values of their types, so decoding lets them
    // through and whatever uses the struct must expect them.
    auto tray = decode_arguments<DesktopSetTrayIconArgs>(
        json_payload(R"({"rgba": [], "width": 0, "height": 0})"), "desktop_set_tray_icon");
    ASSERT_TRUE(tray.ok());
    EXPECT_TRUE(tray.value().rgba.empty());
}

} // namespace
