/*
 * Tests the text format between page and program in both directions. Incoming messages carry a
 * token and are read as a command call, a capture report or a navigation report, and these kinds
 * must not be mistaken for one another. Outgoing results are written as reply envelopes. Most
 * cases wrap a fragment with the valid token through one helper, while cases about the token spell
 * out the whole message.
 */
#include "platform/bridge_envelope.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

// 64 lowercase hexadecimal digits, the same shape that make_bridge_token must produce.
constexpr std::string_view token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Puts the valid token first and appends the rest verbatim, so the fragment must be empty or begin
// with a comma. For example, ,"name":"n" gives an object with token and name. Nothing is escaped,
// which lets tests insert broken JSON on purpose.
std::string envelope(std::string_view rest)
{
    return R"({"token":")" + std::string(token) + "\"" + std::string(rest) + "}";
}

TEST(CallEnvelope, ReadsNameAndJsonOrBytesPayload)
{
    auto call = parse_call_envelope(envelope(R"(,"name":"stage_show","payload":{"width":800,"x":null})"), token);
    ASSERT_TRUE(call.ok()) << call.error().text;
    EXPECT_EQ(call.value().name, "stage_show");
    // json() gives a pointer that must be checked before it is dereferenced, because a payload may
    // hold bytes instead.
    ASSERT_NE(call.value().payload.json(), nullptr);
    EXPECT_EQ(*call.value().payload.json(), Json::parse(R"({"width":800,"x":null})"));

    struct BytesCase {
        char const* base64;
        std::vector<std::uint8_t> bytes;
    };
    // Standard Base64 with padding. AP8= has the values 0, 15 and 60, whose first sixteen bits are
    // 0 and 255. +/+/ covers the two symbols in which the URL alphabet differs. Empty text is
    // still a bytes payload, of length zero.
    BytesCase const bytes_cases[] = {
        { "", {} },
        { "AA==", { 0 } },
        { "AP8=", { 0, 255 } },
        { "AQID", { 1, 2, 3 } },
        { "+/+/", { 0xFB, 0xFF, 0xBF } },
    };
    for (auto const& c : bytes_cases) {
        auto bytes = parse_call_envelope(envelope(R"(,"name":"n","bytes":")" + std::string(c.base64) + "\""), token);
        ASSERT_TRUE(bytes.ok()) << c.base64;
        ASSERT_TRUE(bytes.value().payload.is_bytes());
        // The bytes are the second alternative of the payload's variant, hence index 1.
        EXPECT_EQ(std::get<1>(bytes.value().payload.value), c.bytes) << c.base64;
    }

    // No payload at all is null, which reads as no keys.
    auto bare = parse_call_envelope(envelope(R"(,"name":"desktop_show_main")"), token);
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare.value().payload.json()->is_null());
}

TEST(CallEnvelope, RefusesWithTheAclTextOrWhatIsWrongWithTheArguments)
{
    struct Case {
        std::string message;
        char const* text;
    };
    std::string deep = R"(,"name":"stage_show","payload":)" + std::string(80, '[') + std::string(80, ']');
    // This message has no token at all and still gets the nesting text, so depth is judged before
    // the token. The shorter one, with 80 levels, is refused the same way behind a valid token.
    std::string very_deep = std::string(200000, '[') + std::string(200000, ']');
    char const* too_deep = "los argumentos están anidados a demasiada profundidad";
    char const* out_of_range = "los argumentos llevan un número fuera de rango";
    char const* not_base64 = "los datos binarios de la llamada no están en Base64";
    // Refusals name the command when a name could be read; otherwise the name is empty and the
    // text shows two spaces. One wrong token keeps the right length and shifts the digits, another
    // adds a character to the right one. The Base64 cases cover a length that is no multiple of
    // four, too much padding, padding in the middle, the URL alphabet and a value that is not a
    // string. Carrying both payload and bytes is refused as well.
    Case const cases[] = {
        { R"({"name":"stage_show","payload":{}})", "Command stage_show not allowed by ACL" },
        { R"({"token":"","name":"stage_show"})", "Command stage_show not allowed by ACL" },
        { R"({"token":7,"name":"stage_show"})", "Command stage_show not allowed by ACL" },
        { R"({"token":")" + std::string(token.substr(1)) + R"(0","name":"stage_show"})",
            "Command stage_show not allowed by ACL" },
        { R"({"token":")" + std::string(token) + R"(x","name":"stage_show"})",
            "Command stage_show not allowed by ACL" },
        { envelope(R"(,"name":"n","payload":{},"bytes":"")"), "Command n not allowed by ACL" },
        { envelope(R"(,"name":"n","bytes":"AAA")"), not_base64 },
        { envelope(R"(,"name":"n","bytes":"A===")"), not_base64 },
        { envelope(R"(,"name":"n","bytes":"AA=A")"), not_base64 },
        { envelope(R"(,"name":"n","bytes":"AA-_")"), not_base64 },
        { envelope(R"(,"name":"shell.window.title","bytes":"no es base64!")"), not_base64 },
        { envelope(R"(,"name":"n","bytes":[1,2])"), not_base64 },
        // A wrong token still wins over what the arguments hold.
        { R"({"token":"x","name":"n","bytes":"AAA"})", "Command n not allowed by ACL" },
        { envelope(R"(,"name":7)"), "Command  not allowed by ACL" },
        { envelope(""), "Command  not allowed by ACL" },
        { envelope(deep), too_deep },
        { very_deep, too_deep },
        { envelope(R"(,"name":"stage_show","payload":{"width":1e99999})"), out_of_range },
        { envelope(R"(,"name":"stage_show","payload":-1e400)"), out_of_range },
        { "", "Command  not allowed by ACL" },
        { "null", "Command  not allowed by ACL" },
        { R"(["stage_show"])", "Command  not allowed by ACL" },
        { R"("stage_show")", "Command  not allowed by ACL" },
        { envelope(R"(,"name":"n")").substr(1), "Command  not allowed by ACL" },
        { envelope(R"(,"name":"n\u00")"), "Command  not allowed by ACL" },
        { envelope(R"(,"name":"n"} trailing)"), "Command  not allowed by ACL" },
    };
    for (auto const& c : cases) {
        // One message has 400000 characters, so the trace shows only the first 120.
        SCOPED_TRACE(c.message.substr(0, 120));
        auto call = parse_call_envelope(c.message, token);
        ASSERT_FALSE(call.ok());
        EXPECT_EQ(call.error().text, c.text);
    }

    // Nesting up to the limit is fine, whatever strings hold.
    std::string nested = R"(,"name":"n","payload":)" + std::string(envelope_depth_limit - 1, '[') + R"("[[[{")"
        + std::string(envelope_depth_limit - 1, ']');
    // The envelope's own object is one level, so limit minus one arrays reach the limit exactly.
    // The brackets inside the innermost string must not count, or this message would be refused.
    EXPECT_TRUE(parse_call_envelope(envelope(nested), token).ok());

    // A process without a token refuses everything.
    EXPECT_FALSE(parse_call_envelope(R"({"token":"","name":"n"})", "").ok());
}

TEST(CallEnvelope, UnreadableTextIsKeptWithReplacementCharacters)
{
    struct Case {
        std::string text; // as it stands between the quotes of the message
        std::string read;
    };
    // EF BF BD is the replacement character U+FFFD. A lone surrogate escape becomes one of them,
    // and in the third case only the first half is lost because the next two form a pair. An
    // escaped backslash before ud800 stays plain text. Invalid raw bytes are replaced one by one:
    // an encoded surrogate gives three, a code point above U+10FFFF gives four. The literal before
    // "b" is split because the hexadecimal escape would otherwise take in the b.
    Case const cases[] = {
        { R"(a\ud83d)", "a\xEF\xBF\xBD" },
        { R"(\ude00b)",
            "\xEF\xBF\xBD"
            "b" },
        { R"(\ud83d\ud83d\ude00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80" },
        { R"(\ud83d\ude00)", "\xF0\x9F\x98\x80" },
        { R"(\\ud800)", R"(\ud800)" },
        { "\xff\xc3", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "\xf4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "ñandú \xe2\x82\xac \xf0\x9f\x98\x80", "ñandú € 😀" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto call = parse_call_envelope(
            envelope(R"(,"name":"desktop_paste_text","payload":{"text":")" + c.text + "\"}"), token);
        ASSERT_TRUE(call.ok()) << call.error().text;
        EXPECT_EQ(call.value().payload.json()->at("text").get<std::string>(), c.read);
    }
}

TEST(CallEnvelope, HugeStringsPassThroughUnchanged)
{
    // 8 << 20 is 8388608 characters, so the parser must not impose a small limit on calls, unlike
    // the short reports tested further down.
    std::string text(8 << 20, 'x');
    auto call
        = parse_call_envelope(envelope(R"(,"name":"desktop_paste_text","payload":{"text":")" + text + "\"}"), token);
    ASSERT_TRUE(call.ok());
    // get_ref reads the string in place and avoids another copy of 8 MiB.
    EXPECT_EQ(call.value().payload.json()->at("text").get_ref<std::string const&>().size(), text.size());
}

TEST(BridgeToken, FreshHexTokensComparedExactly)
{
    auto first = make_bridge_token();
    auto second = make_bridge_token();
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(first.value().size(), 64u);
    EXPECT_EQ(first.value().find_first_not_of("0123456789abcdef"), std::string::npos);
    // Two tokens made in the same process must differ, so the value cannot be a constant or be
    // cached.
    EXPECT_NE(first.value(), second.value());

    EXPECT_TRUE(tokens_equal(first.value(), first.value()));
    EXPECT_FALSE(tokens_equal(second.value(), first.value()));
    // A prefix of 63 characters is not enough: the lengths have to agree too.
    EXPECT_FALSE(tokens_equal(first.value().substr(0, 63), first.value()));
    // Two empty tokens count as unequal, which is why a process without a token accepts no
    // message.
    EXPECT_FALSE(tokens_equal("", ""));
}

TEST(ReplyEnvelope, ValueSplicedAndFailureQuoted)
{
    struct Case {
        CommandResult result;
        char const* text;
    };
    // A success text is already JSON and goes in unchanged, so null stays a bare null. A failure
    // text is plain and must be quoted: quotes, newline and control characters are escaped, ñ
    // stays as it is, and the invalid byte FF becomes U+FFFD.
    Case const cases[] = {
        { CommandResult::success("null"), R"({"ok":true,"value":null})" },
        { CommandResult::success(R"({"name":"Notas","path":"/a"})"),
            R"({"ok":true,"value":{"name":"Notas","path":"/a"}})" },
        { CommandResult::failure("Command x not allowed by ACL"),
            R"({"ok":false,"error":"Command x not allowed by ACL"})" },
        { CommandResult::failure("sin \"ventana\"\n\x01 ñ"), R"({"ok":false,"error":"sin \"ventana\"\n\u0001 ñ"})" },
        { CommandResult::failure("roto \xff"), "{\"ok\":false,\"error\":\"roto \xef\xbf\xbd\"}" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(write_reply_envelope(c.result), c.text);
        // Parsing with exceptions off returns a discarded value on bad JSON, so this proves that
        // each reply can be read by the page.
        EXPECT_FALSE(Json::parse(write_reply_envelope(c.result), nullptr, false).is_discarded());
    }
}

} // namespace

namespace {

TEST(CaptureAnnouncement, OnlyOursWithThisProcesssTokenAndNoCall)
{
    struct Case {
        std::string message;
        bool announcement;
    };
    // The value must be the string "audio", and the token must match in full. An extra id does no
    // harm, but a name turns the message into a call. The padded case has the right token and
    // value and is refused for its length alone.
    Case const cases[] = {
        { envelope(R"(,"capture":"audio")"), true },
        { envelope(R"(,"id":4,"capture":"audio")"), true },
        { envelope(R"(,"capture":"video")"), false },
        { envelope(R"(,"capture":true)"), false },
        { envelope(""), false },
        // A call is never an announcement, whatever else it carries.
        { envelope(R"(,"name":"mesh_status","capture":"audio")"), false },
        { R"({"capture":"audio"})", false },
        { R"({"token":"","capture":"audio"})", false },
        { R"({"token":")" + std::string(token.substr(1)) + R"(0","capture":"audio"})", false },
        { envelope(R"(,"capture":"audio","pad":")" + std::string(600, 'x') + "\""), false },
        { "not json", false },
        { "[]", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_capture_announcement(c.message, token), c.announcement) << c.message.substr(0, 120);

    // The report that the page's last track is stopping is read the same way, and is no announcement.
    EXPECT_TRUE(is_capture_end(envelope(R"(,"id":5,"capture":"ended")"), token));
    // The two reports exclude each other: "ended" never counts as a start, nor "audio" as an end.
    // The token and no-name rules hold for both.
    EXPECT_FALSE(is_capture_announcement(envelope(R"(,"capture":"ended")"), token));
    EXPECT_FALSE(is_capture_end(envelope(R"(,"capture":"audio")"), token));
    EXPECT_FALSE(is_capture_end(R"({"token":"x","capture":"ended"})", token));
    EXPECT_FALSE(is_capture_end(envelope(R"(,"name":"n","capture":"ended")"), token));
}

} // namespace

namespace {

TEST(NavigationReport, OnlyOursWithThisProcesssTokenAndNoCall)
{
    struct Case {
        std::string message;
        char const* address; // nullptr: none
    };
    // The address comes back exactly as sent, query included. It must be a string in a message
    // with the right token and no name. The case with 9000 characters is refused although its form
    // is right, so the length is bounded.
    Case const cases[] = {
        { envelope(R"(,"navigate":"velmora://localhost/index.html?x")"), "velmora://localhost/index.html?x" },
        { envelope(R"(,"id":3,"navigate":"velmora://localhost/")"), "velmora://localhost/" },
        { envelope(R"(,"navigate":7)"), nullptr },
        { envelope(R"(,"name":"mesh_status","navigate":"velmora://localhost/")"), nullptr },
        { R"({"navigate":"velmora://localhost/"})", nullptr },
        { R"({"token":")" + std::string(token.substr(1)) + R"(0","navigate":"velmora://localhost/"})", nullptr },
        { envelope(R"(,"navigate":")" + std::string(9000, 'x') + "\""), nullptr },
        { envelope(R"(,"capture":"audio")"), nullptr },
        { "not json", nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 120));
        auto report = navigation_report(c.message, token);
        // A null address means that no report may be returned. The branch also keeps the optional
        // from being dereferenced when it is empty.
        if (c.address) {
            ASSERT_TRUE(report);
            EXPECT_EQ(*report, c.address);
        } else {
            EXPECT_FALSE(report);
        }
    }
}

} // namespace
