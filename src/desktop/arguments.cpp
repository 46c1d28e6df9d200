/*
 * Reads one named argument out of a command's JSON payload and turns it into a typed value, or
 * into an error text that says what was expected and what was found. decode_argument finds the key
 * and handles its absence, convert checks the value strictly against the requested kind, and the
 * text helpers word the refusal. Lists are checked element by element, and the first bad element
 * refuses the whole argument. The position of a kind in ArgumentKind must match the index of its
 * alternative in ArgumentValue, because convert builds the variant by index.
 */
#include "desktop/arguments.h"

#include <limits>

namespace velmora {

namespace {

constexpr std::size_t quoted_string_limit = 40;

// Used when the value as a whole is refused. For the two list kinds that means it is not an array;
// a bad element gets its own wording in convert.
std::string_view expected_text(ArgumentKind kind)
{
    switch (kind) {
    case ArgumentKind::text:
        return "a string";
    case ArgumentKind::boolean:
        return "true or false";
    case ArgumentKind::u32:
        return "an integer from 0 to 4294967295";
    case ArgumentKind::number:
        return "a number";
    case ArgumentKind::i32_or_null:
        return "null or an integer from -2147483648 to 2147483647";
    case ArgumentKind::text_list:
        return "an array of strings";
    case ArgumentKind::bytes:
        return "an array of integers from 0 to 255";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

// Cuts at a character boundary, so the quoted part stays valid UTF-8.
std::string_view leading_characters(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // Continuation bytes have the form 10xxxxxx. With a limit of 40 and a two-byte character at
    // bytes 39 and 40, text[40] is a continuation, so end steps back to 39 and the whole character
    // is left out. The early return above keeps text[end] within the text.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Names arrays and objects only by type, so a refused value adds little to the message whatever
// its size.
std::string describe(Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    // The JSON library holds negative integers and unsigned ones as separate types. Both are
    // printed in the same words, each read at its own width so that large unsigned values keep
    // their digits.
    case Json::value_t::number_integer:
        return "the integer " + std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return "the integer " + std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return "the number " + write_json(value);
    case Json::value_t::string: {
        auto const& text = value.get_ref<std::string const&>();
        auto shown = leading_characters(text, quoted_string_limit);
        // The cut comes before the escaping, so the quoted form can be longer than 40 bytes when
        // it holds quotes or control characters. Cutting afterwards could split an escape.
        auto quoted = "the string " + write_json(Json(std::string(shown)));
        if (shown.size() < text.size())
            quoted += "...";
        return quoted;
    }
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    // Parsing JSON text yields neither of these on success.
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return "an unreadable value";
}

std::string mismatch(std::string_view expected, Json const& found)
{
    return "expected " + std::string(expected) + ", found " + describe(found);
}

std::string element_mismatch(std::size_t index, std::string_view expected, Json const& found)
{
    return "element " + std::to_string(index) + ": " + mismatch(expected, found);
}

// An integer of the JSON text, as read: parsed numbers with a fraction part or an exponent are
// floating-point values and never integers.
std::optional<std::int64_t> signed_integer(Json const& value)
{
    // Must come before the general test, because is_number_integer is also true for unsigned
    // values. A number above the signed 64-bit maximum is refused here; converted instead,
    // 18446744073709551615 would turn into -1.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

// Both bounds are included. Working in 64 bits lets one check serve all the integer kinds, since
// the limits of u32 and i32 both fit.
bool integer_in(Json const& value, std::int64_t low, std::int64_t high)
{
    auto number = signed_integer(value);
    return number && *number >= low && *number <= high;
}

// Each case checks the JSON type and range before it reads, so the typed reads below meet only
// values they can represent.
Result<ArgumentValue> convert(Json const& value, ArgumentKind kind)
{
    // Describes the whole value, so it suits only refusals of the argument itself, not of one
    // element.
    auto refuse = [&]() -> Result<ArgumentValue> { return make_error(mismatch(expected_text(kind), value)); };
    switch (kind) {
    case ArgumentKind::text:
        if (!value.is_string())
            return refuse();
        // The index picks the alternative explicitly, which leaves no room for an implicit
        // conversion between the variant's types.
        return ArgumentValue { std::in_place_index<0>, value.get<std::string>() };
    case ArgumentKind::boolean:
        if (!value.is_boolean())
            return refuse();
        return ArgumentValue { std::in_place_index<1>, value.get<bool>() };
    case ArgumentKind::u32:
        if (!integer_in(value, 0, std::numeric_limits<std::uint32_t>::max()))
            return refuse();
        // integer_in has just succeeded, so signed_integer holds a value here and the narrowing
        // loses nothing.
        return ArgumentValue { std::in_place_index<2>, static_cast<std::uint32_t>(*signed_integer(value)) };
    case ArgumentKind::number:
        if (!value.is_number())
            return refuse();
        // Integers are accepted too and become doubles; beyond 2^53 they may be rounded.
        return ArgumentValue { std::in_place_index<3>, value.get<double>() };
    case ArgumentKind::i32_or_null:
        // Null is a valid value for this kind and gives an empty optional, the same result as an
        // absent key.
        if (value.is_null())
            return ArgumentValue { std::in_place_index<4>, std::nullopt };
        if (!integer_in(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
            return refuse();
        return ArgumentValue { std::in_place_index<4>, static_cast<std::int32_t>(*signed_integer(value)) };
    case ArgumentKind::text_list: {
        if (!value.is_array())
            return refuse();
        std::vector<std::string> texts;
        texts.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The index counts from 0, and texts gathered so far are discarded with the error.
            if (!value[i].is_string())
                return make_error(element_mismatch(i, "a string", value[i]));
            texts.push_back(value[i].get<std::string>());
        }
        return ArgumentValue { std::in_place_index<5>, std::move(texts) };
    }
    case ArgumentKind::bytes: {
        if (!value.is_array())
            return refuse();
        std::vector<std::uint8_t> bytes;
        bytes.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            // For [7, 300] the first element passes and the second gives "element 1: expected an
            // integer from 0 to 255, found the integer 300".
            if (!integer_in(value[i], 0, 255))
                return make_error(element_mismatch(i, "an integer from 0 to 255", value[i]));
            bytes.push_back(static_cast<std::uint8_t>(*signed_integer(value[i])));
        }
        return ArgumentValue { std::in_place_index<6>, std::move(bytes) };
    }
    }
    return refuse();
}

} // namespace

// These names are separate from the wording in expected_text: a boolean is "bool" here but "true
// or false" in a refusal.
std::string_view argument_kind_name(ArgumentKind kind)
{
    switch (kind) {
    case ArgumentKind::text:
        return "text";
    case ArgumentKind::boolean:
        return "bool";
    case ArgumentKind::u32:
        return "u32";
    case ArgumentKind::number:
        return "number";
    case ArgumentKind::i32_or_null:
        return "i32_or_null";
    case ArgumentKind::text_list:
        return "text_list";
    case ArgumentKind::bytes:
        return "bytes";
    }
    return "";
}

// Adds only the outer frame; callers pass the finished detail, which is appended unchanged.
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail)
{
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(detail);
    return text;
}

std::string missing_key_detail(std::string_view command, std::string_view key)
{
    std::string text = "command ";
    text.append(command).append(" missing required key ").append(key);
    return text;
}

std::string bytes_payload_detail(std::string_view command, std::string_view key)
{
    std::string text = "command ";
    text.append(command)
        .append(" expected a value for key ")
        .append(key)
        .append(" but the IPC call used a bytes payload");
    return text;
}

Result<ArgumentValue> decode_argument(Payload const& payload, std::string_view command, ArgumentSpec spec)
{
    auto const* json = payload.json();
    // A null json pointer means the payload holds raw bytes, so there are no keys to search. This
    // refuses every kind, i32_or_null included.
    if (!json)
        return make_error(invalid_args_text(spec.key, command, bytes_payload_detail(command, spec.key)));

    Json const* value = nullptr;
    if (json->is_object()) {
        auto it = json->find(spec.key);
        if (it != json->end())
            value = &*it;
    }
    // Only an absent key lands here. A key present with null goes on to convert, so a text
    // argument given as null is reported as "expected a string, found null" and not as missing.
    if (!value) {
        if (spec.kind == ArgumentKind::i32_or_null)
            return ArgumentValue { std::in_place_index<4>, std::nullopt };
        return make_error(invalid_args_text(spec.key, command, missing_key_detail(command, spec.key)));
    }

    auto converted = convert(*value, spec.kind);
    // convert knows neither key nor command, so its bare detail is wrapped here.
    if (!converted)
        return make_error(invalid_args_text(spec.key, command, converted.error().text));
    return converted;
}

} // namespace velmora
