#pragma once

// Decoding one JSON argument of a desktop command by its key. Each argument has one of seven kinds,
// and a kind accepts only its own JSON type: no string is read as a bool, no 1 as true, no 3.0 as an
// integer.
//
// Every failure is the one text "invalid args `<key>` for command `<command>`: <detail>". The
// details, all of them here:
//
//   raw-bytes payload   "command <command> expected a value for key <key> but the IPC call used a
//                        bytes payload"
//   key absent, or the payload is not an object (only i32-or-null decodes then, to no value)
//                       "command <command> missing required key <key>"
//   wrong type or out of range
//                       "expected <what the kind takes>, found <the value found>"
//   an element of a list refused
//                       "element <index>: expected <what the element takes>, found <the value>"
//
// <what the kind takes> per kind:
//   text          "a string"
//   bool          "true or false"
//   u32           "an integer from 0 to 4294967295"
//   number        "a number"
//   i32 or null   "null or an integer from -2147483648 to 2147483647"
//   list of text  "an array of strings"            (an element: "a string")
//   bytes         "an array of integers from 0 to 255" (an element: "an integer from 0 to 255")
//
// <the value found>: "null", "true", "false", "the integer <n>", "the number <n>" (a number written
// with a fraction part or an exponent, as JSON writes it: "the number 3.0"), "the string <s>" (the
// string as JSON, cut after 40 bytes with "..." so a huge one is not echoed back), "an array",
// "an object".

#include "platform/command_call.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

enum class ArgumentKind { text, boolean, u32, number, i32_or_null, text_list, bytes };

// The kind's name in the desktop contract file: "text", "bool", "u32", "number", "i32_or_null",
// "text_list", "bytes".
std::string_view argument_kind_name(ArgumentKind kind);

struct ArgumentSpec {
    std::string_view key;
    ArgumentKind kind;
};

// One decoded argument; the alternative's index is the kind's.
using ArgumentValue = std::variant<std::string, bool, std::uint32_t, double, std::optional<std::int32_t>,
    std::vector<std::string>, std::vector<std::uint8_t>>;

// Reads the argument `spec` of `command` from the call's payload. Never throws.
Result<ArgumentValue> decode_argument(Payload const& payload, std::string_view command, ArgumentSpec spec);

// The whole failure text for one argument, from its detail.
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail);
std::string missing_key_detail(std::string_view command, std::string_view key);
std::string bytes_payload_detail(std::string_view command, std::string_view key);

} // namespace velmora
