// Any bytes as a page's call message: never a throw or a crash, a refusal is always the ACL text, and
// every reply envelope written, from what was read or from the raw bytes as a failure text, is JSON.

#include "platform/bridge_envelope.h"

#include <cstdlib>

namespace {

using namespace velmora;

constexpr std::string_view token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool is_json(std::string const& text) { return !Json::parse(text, nullptr, false).is_discarded(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string message(reinterpret_cast<char const*>(data), size);
    auto call = parse_call_envelope(message, token);
    if (call) {
        if (auto const* payload = call.value().payload.json())
            require(is_json(write_reply_envelope(CommandResult::success(write_json(*payload)))));
        require(is_json(write_reply_envelope(CommandResult::failure(call.value().name))));
    } else {
        auto const& text = call.error().text;
        bool const named_fault = text == too_deep_text || text == number_out_of_range_text || text == not_base64_text;
        require(named_fault
            || (text.rfind("Command ", 0) == 0 && text.size() >= 19
                && text.compare(text.size() - 19, 19, " not allowed by ACL") == 0));
    }
    require(is_json(write_reply_envelope(CommandResult::failure(message))));
    return 0;
}
