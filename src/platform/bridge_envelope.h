#pragma once

// The messages between a page's injected bridge script and the host. A call is the JSON text
//   {"token": "<process token>", "name": "<command>", "payload": <any JSON>}
// or, for a raw-bytes payload, {"token", "name", "bytes": "<Base64>"}; a call without either carries
// null. A reply is {"ok":true,"value":<JSON>} or {"ok":false,"error":"<text>"}, and the script
// rejects with the text itself.

#include "platform/command_call.h"
#include "platform/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct BridgeCall {
    std::string name;
    Payload payload;
};

// Calls nested deeper than this (the envelope itself counts as one level) are refused: no command
// takes more than a list, and the depth bounds the work of every later pass over the value.
inline constexpr std::size_t envelope_depth_limit = 64;

// Why a call's arguments cannot be read, each said as it is: nested deeper than the limit, a number
// outside what a double holds (1e99999), a bytes block that is not Base64.
inline constexpr std::string_view too_deep_text = "los argumentos están anidados a demasiada profundidad";
inline constexpr std::string_view number_out_of_range_text = "los argumentos llevan un número fuera de rango";
inline constexpr std::string_view not_base64_text = "los datos binarios de la llamada no están en Base64";

// "Command <name> not allowed by ACL".
std::string not_allowed_text(std::string_view name);

// A fresh random token for this process: 64 hexadecimal digits.
Result<std::string> make_bridge_token();

// This process's token, made once on first use; empty, so that no call can match, when the random
// source failed (which is logged).
std::string const& process_bridge_token();

// Compares in time that depends only on the lengths, so a page cannot find the token byte by byte.
bool tokens_equal(std::string_view presented, std::string_view expected);

// Reads one call message. Invalid UTF-8 and unpaired surrogate escapes in it are read as U+FFFD. A
// message nested too deeply, holding a number out of range, or whose bytes are not Base64 fails
// with that text; one that is not such an object, or whose token is missing or wrong, with the ACL
// text, with the name when one could be read. Never throws, whatever the bytes.
Result<BridgeCall> parse_call_envelope(std::string_view message, std::string_view process_token);

// True for a page's announcement that a microphone request of its own follows at once:
// {"token": "<process token>", "capture": "audio"}, with any "id" its answer carries. No call is
// one, and neither is an announcement with a wrong token. Never throws.
bool is_capture_announcement(std::string_view message, std::string_view process_token);

// True for a page's report that the last microphone track it was given is stopping:
// {"token": "<process token>", "capture": "ended"}, with any "id". Never throws.
bool is_capture_end(std::string_view message, std::string_view process_token);

// The address of our top page's report that it is about to load a document of its own in its place:
// {"token": "<process token>", "navigate": "<address>"}, with any "id" its answer carries. No call
// is one, and neither is a report with a wrong token. Never throws.
std::optional<std::string> navigation_report(std::string_view message, std::string_view process_token);

std::string write_reply_envelope(CommandResult const& result);

} // namespace velmora
