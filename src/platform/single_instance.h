#pragma once

// One instance per user: a later start hands its arguments and working directory to the running
// one and ends. The channel is private to the user; what arrives over it is data, never acted on
// here.

#include "platform/result.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct HandOver {
    std::vector<std::string> arguments; // program path first; bytes as they came
    std::string working_directory;
    bool operator==(HandOver const&) const = default;
};

// The wire form of one hand-over, and its strict reader (nothing for a damaged or oversized message).
inline constexpr std::size_t max_hand_over_bytes = 64 * 1024 * 1024;
std::string encode_hand_over(HandOver const& hand_over);
std::optional<HandOver> decode_hand_over(std::string_view message);

// The running instance's end of the channel; while it lives, later starts reach `on_hand_over`,
// which is called on a thread of the listener's own (post to the loop from there). Destroying it,
// on any thread but that one, waits for that thread: no hand-over is delivered afterwards.
class InstanceListener {
public:
    virtual ~InstanceListener() = default;
};

using HandOverCallback = std::function<void(HandOver)>;

struct InstanceClaim {
    std::unique_ptr<InstanceListener> listener; // empty: this start was handed to the running instance
};

// `identifier` names the lock and the socket; `directory` overrides the per-user runtime folder
// (tests use their own). Any thread, once per process: the shell claims before its loop starts, so
// a hand-over that arrives early waits in the loop.
Result<InstanceClaim> claim_single_instance(std::string_view identifier, HandOver const& this_start,
    HandOverCallback on_hand_over, std::optional<std::string> directory = std::nullopt);

} // namespace velmora
