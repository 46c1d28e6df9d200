// Any bytes as a call's payload (JSON when they parse, else raw bytes) through every command's
// decoding, and through every kind under each key the payload holds. Exactly one answer per call,
// and a refusal is always the invalid-arguments text.

#include "desktop/arguments.h"
#include "desktop/command_table.h"
#include "desktop/dispatcher.h"
#include "desktop/policy_state.h"
#include "platform/task_pool.h"

#include <cstdlib>

namespace velmora::bodies {
// Every stub body's answer: "<body>: sin cuerpo en la prueba" (bodies_stub.cpp).
std::string stub_failure(std::string_view body);
} // namespace velmora::bodies

namespace {

using namespace velmora;

constexpr ArgumentKind every_kind[] = { ArgumentKind::text, ArgumentKind::boolean, ArgumentKind::u32,
    ArgumentKind::number, ArgumentKind::i32_or_null, ArgumentKind::text_list, ArgumentKind::bytes };

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void require_invalid_args(Error const& error, std::string_view key)
{
    std::string head = "invalid args `" + std::string(key) + "` for command `";
    require(error.text.rfind(head, 0) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    Payload payload = parsed.is_discarded() ? Payload { std::vector<std::uint8_t>(data, data + size) }
                                            : Payload { std::move(parsed) };

    static PolicyState policy;
    static TaskPool tasks(1);
    CommandContext context { nullptr, "main", policy, nullptr, tasks };
    for (auto const& record : command_table()) {
        if (!record.run) {
            for (auto const& spec : record.arguments) {
                auto value = decode_argument(payload, record.name, spec);
                if (!value) {
                    require_invalid_args(value.error(), spec.key);
                    break;
                }
            }
            continue;
        }
        int answers = 0;
        CommandCall call { "main", std::string(record.name), payload, Reply([&](CommandResult result) {
                              ++answers;
                              require(result.ok || result.text.rfind("invalid args `", 0) == 0
                                  || result.text.ends_with(bodies::stub_failure("")));
                          }) };
        require(dispatch_command(context, call));
        require(answers == 1);
    }

    if (auto const* json = payload.json(); json && json->is_object()) {
        for (auto const& [key, value] : json->items()) {
            for (auto kind : every_kind) {
                auto decoded = decode_argument(payload, "probe", { key, kind });
                if (!decoded)
                    require_invalid_args(decoded.error(), key);
            }
        }
    }
    return 0;
}
