#include "platform/bridge_envelope.h"

#include "platform/percent_decoding.h"
#include "platform/random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

namespace {

// The deepest nesting of arrays and objects in a JSON text, strings skipped. Invalid text gives some
// number; the parser refuses it afterwards.
std::size_t nesting_depth(std::string_view text)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            deepest = std::max(deepest, ++depth);
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

constexpr int base64_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard alphabet, padded to a multiple of four, nothing else allowed.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        int value = base64_value(text[i]);
        if (value < 0)
            return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    if (padding == 2) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (padding == 1) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
constexpr std::string_view replacement_escape = "\\ufffd";

// The UTF-16 unit of the "\uXXXX" escape at `at`, when there is one.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t at)
{
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        int digit = hex_digit_value(text[i]);
        if (digit < 0)
            return std::nullopt;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    auto lead = byte(at);
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

// Pages can hand over text that JSON readers refuse: a string cut in the middle of a surrogate pair
// arrives as a lone "\ud83d" escape. Such text is kept, with U+FFFD in place of what cannot be read,
// as it is for invalid UTF-8 bytes. Nothing is copied when nothing needs it.
std::optional<std::string> repaired(std::string_view text)
{
    std::string out;
    std::size_t copied = 0;
    auto replace = [&](std::size_t at, std::size_t length, std::string_view with) {
        out.append(text.substr(copied, at - copied)).append(with);
        copied = at + length;
    };
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            auto unit = escaped_unit(text, i);
            if (!unit) {
                i += 2; // an escaped character, "\\" included, is skipped whole
                continue;
            }
            if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                auto next = escaped_unit(text, i + 6);
                if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
                    i += 12;
                    continue;
                }
                replace(i, 6, replacement_escape);
            } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
                replace(i, 6, replacement_escape);
            }
            i += 6;
        } else if (c < 0x80) {
            ++i;
        } else if (auto length = utf8_sequence_length(text, i)) {
            i += length;
        } else {
            replace(i, 1, replacement_character);
            ++i;
        }
    }
    if (copied == 0)
        return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

Error refused(std::string_view name) { return make_error(not_allowed_text(name)); }

// The message as JSON, or why it is not: nested too deeply, a number no double holds, or no JSON
// at all (which says nothing of what it meant to call, so it gets the ACL text without a name).
Result<Json> read_envelope(std::string_view message)
{
    if (nesting_depth(message) > envelope_depth_limit)
        return make_error(std::string(too_deep_text));
    try {
        return Json::parse(message.begin(), message.end());
    } catch (Json::out_of_range const&) {
        return make_error(std::string(number_out_of_range_text));
    } catch (Json::exception const&) {
        return refused("");
    }
}

Result<BridgeCall> parse_unguarded(std::string_view message, std::string_view process_token)
{
    auto repair = repaired(message);
    if (repair)
        message = *repair;
    auto read = read_envelope(message);
    if (!read)
        return read.error();
    auto envelope = std::move(read.value());
    if (!envelope.is_object())
        return refused("");

    auto name = envelope.find("name");
    if (name == envelope.end() || !name->is_string())
        return refused("");
    BridgeCall call { name->get<std::string>(), Payload { Json() } };

    auto token = envelope.find("token");
    if (token == envelope.end() || !token->is_string()
        || !tokens_equal(token->get_ref<std::string const&>(), process_token))
        return refused(call.name);

    auto payload = envelope.find("payload");
    auto bytes = envelope.find("bytes");
    if (payload != envelope.end() && bytes != envelope.end())
        return refused(call.name);
    if (payload != envelope.end()) {
        call.payload.value = std::move(*payload);
    } else if (bytes != envelope.end()) {
        if (!bytes->is_string())
            return make_error(std::string(not_base64_text));
        auto decoded = decode_base64(bytes->get_ref<std::string const&>());
        if (!decoded)
            return make_error(std::string(not_base64_text));
        call.payload.value = std::move(*decoded);
    }
    return call;
}

} // namespace

std::string not_allowed_text(std::string_view name)
{
    std::string text = "Command ";
    text.append(name).append(" not allowed by ACL");
    return text;
}

Result<std::string> make_bridge_token()
{
    std::array<unsigned char, 32> random {};
    if (!fill_random(random))
        return make_error("no se pudo generar la clave del puente");
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    token.reserve(random.size() * 2);
    for (auto byte : random) {
        token.push_back(digits[byte >> 4]);
        token.push_back(digits[byte & 0x0F]);
    }
    return token;
}

bool tokens_equal(std::string_view presented, std::string_view expected)
{
    if (presented.size() != expected.size() || expected.empty())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
    // Read through a volatile so the loop is not cut short once a difference is known.
    volatile unsigned char settled = difference;
    return settled == 0;
}

Result<BridgeCall> parse_call_envelope(std::string_view message, std::string_view process_token)
{
    try {
        return parse_unguarded(message, process_token);
    } catch (...) {
        return refused("");
    }
}

namespace {

bool is_capture_message(std::string_view message, std::string_view process_token, std::string_view kind)
{
    // An announcement is a few dozen bytes; a call with a payload is never read twice for it.
    constexpr std::size_t longest = 512;
    if (message.size() > longest)
        return false;
    auto envelope = Json::parse(message.begin(), message.end(), nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object() || envelope.contains("name"))
        return false;
    auto capture = envelope.find("capture");
    auto token = envelope.find("token");
    return capture != envelope.end() && capture->is_string() && capture->get_ref<std::string const&>() == kind
        && token != envelope.end() && token->is_string()
        && tokens_equal(token->get_ref<std::string const&>(), process_token);
}

} // namespace

bool is_capture_announcement(std::string_view message, std::string_view process_token)
{
    return is_capture_message(message, process_token, "audio");
}

bool is_capture_end(std::string_view message, std::string_view process_token)
{
    return is_capture_message(message, process_token, "ended");
}

std::optional<std::string> navigation_report(std::string_view message, std::string_view process_token)
{
    // A report is an address and a token; a call with a payload is never read twice for it.
    constexpr std::size_t longest = 8192;
    if (message.size() > longest)
        return std::nullopt;
    auto envelope = Json::parse(message.begin(), message.end(), nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object() || envelope.contains("name"))
        return std::nullopt;
    auto address = envelope.find("navigate");
    auto token = envelope.find("token");
    if (address == envelope.end() || !address->is_string() || token == envelope.end() || !token->is_string()
        || !tokens_equal(token->get_ref<std::string const&>(), process_token))
        return std::nullopt;
    return address->get<std::string>();
}

std::string write_reply_envelope(CommandResult const& result)
{
    if (result.ok) {
        static constexpr std::string_view head = R"({"ok":true,"value":)";
        if (result.text.empty())
            return R"({"ok":true,"value":null})";
        std::string envelope;
        envelope.reserve(head.size() + result.text.size() + 1);
        envelope.append(head).append(result.text).push_back('}');
        return envelope;
    }
    return R"({"ok":false,"error":)" + write_json(Json(result.text)) + "}";
}

} // namespace velmora
