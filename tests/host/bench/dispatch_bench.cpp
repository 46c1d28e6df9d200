// By hand (make bench): the host's half of a page's invoke round trip for a command that decodes
// nothing (call message read, dispatched, reply envelope written), in calls per second, and writing
// a 10 MB text reply, in MB/s.

#include "desktop/dispatcher.h"
#include "desktop/policy_state.h"
#include "platform/bridge_envelope.h"
#include "platform/task_pool.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

void invoke_round_trip_empty_command(benchmark::State& state)
{
    auto token = make_bridge_token();
    if (!token) {
        state.SkipWithError(token.error().text.c_str());
        return;
    }
    PolicyState policy;
    TaskPool tasks(1);
    // With no pending file the command answers null and reaches neither a window nor a service.
    CommandContext context { nullptr, "main", policy, nullptr, tasks };
    std::string const message
        = R"({"token":")" + token.value() + R"(","name":"desktop_take_pending_file","payload":{}})";
    std::string envelope;
    for (auto _ : state) {
        auto parsed = parse_call_envelope(message, token.value());
        CommandCall call { "main", std::move(parsed.value().name), std::move(parsed.value().payload),
            Reply([&](CommandResult result) { envelope = write_reply_envelope(result); }) };
        dispatch_command(context, call);
        benchmark::DoNotOptimize(envelope);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(invoke_round_trip_empty_command);

void write_10mb_text_reply(benchmark::State& state)
{
    // Mostly plain text with some characters that need escaping, as a read file would have.
    std::string text;
    std::string const line = "Línea de un archivo de texto con \"comillas\", una \\ y un tabulador\t.\n";
    while (text.size() < 10u << 20)
        text += line;
    for (auto _ : state) {
        auto envelope = write_reply_envelope(CommandResult::success(write_json(Json(text))));
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(write_10mb_text_reply)->Unit(benchmark::kMillisecond);

} // namespace
