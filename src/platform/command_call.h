#pragma once

// A page's command call as the shell hands it over, and the one reply it gets.

#include "platform/json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace velmora {

// The call's payload: one JSON value, or raw bytes (which no command with a JSON argument accepts).
struct Payload {
    std::variant<Json, std::vector<std::uint8_t>> value;

    bool is_bytes() const { return value.index() == 1; }
    Json const* json() const { return std::get_if<0>(&value); }
};

// What a page receives: one JSON value (already written as text), or one failure text.
struct CommandResult {
    static CommandResult success(std::string json_text) { return { true, std::move(json_text) }; }
    static CommandResult failure(std::string text) { return { false, std::move(text) }; }

    bool ok;
    std::string text; // the JSON text of the value, or the failure text
};

// Answers one call exactly once, from any thread. Move-only; one that is destroyed unanswered
// answers a failure itself, so a page's promise never hangs.
class Reply {
public:
    using Sink = std::function<void(CommandResult)>;

    explicit Reply(Sink sink);
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&& other) noexcept;
    Reply(Reply const&) = delete;
    Reply& operator=(Reply const&) = delete;
    ~Reply();

    void send(CommandResult result);
    void success(std::string json_text) { send(CommandResult::success(std::move(json_text))); }
    void failure(std::string text) { send(CommandResult::failure(std::move(text))); }

    bool pending() const { return static_cast<bool>(m_sink); }

    static constexpr char const* unanswered_text = "la orden terminó sin respuesta";

private:
    Sink m_sink;
};

struct CommandCall {
    std::string window_label;
    std::string name;
    Payload payload;
    Reply reply;
};

} // namespace velmora
