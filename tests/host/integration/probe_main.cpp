// The real start-up over a test bundle, with callbacks that write what they see to the file named
// by VELMORA_PROBE_LOG, one record a line. VELMORA_PROBE_CONTEXT=fail makes building the context fail;
// VELMORA_PROBE_PORT is the test's loopback server and VELMORA_PROBE_MODE what the main page does
// with it ("attack": the hostile frame; else the navigation away), which the page learns from
// mesh_status. Every command call that reaches the handler is recorded as "call <window> <name>
// <arguments>". The web engine's simulated microphone stands in for a real one.

#include "desktop/pending_file.h"
#include "desktop/startup_callbacks.h"
#include "platform/log.h"
#include "startup/embedded_assets.h"
#include "startup/run_app.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace velmora;

Result<void> report_setup(App& app)
{
    std::string labels;
    for (auto* window : app.windows())
        labels += (labels.empty() ? "" : ",") + window->label();
    log_debug("setup windows=" + labels);
    auto intent = app.state<PendingFile>()->take();
    log_debug("setup pending=" + (intent ? serialize_file_intent(*intent) : std::string("null")));
    return handle_app_setup(app);
}

void report_second_instance(App& app, std::vector<std::string> arguments, std::string working_directory)
{
    Json record { { "arguments", arguments }, { "working_directory", working_directory } };
    log_debug("second-instance " + write_json(record));
    handle_second_instance(app, std::move(arguments), std::move(working_directory));
}

// Tells the page the test's loopback port (0 when none) and mode; the rest goes on as the program
// would handle it.
bool probe_command(App& app, CommandCall& call)
{
    Json const* arguments = call.payload.json();
    log_debug("call " + call.window_label + " " + call.name + " " + (arguments ? write_json(*arguments) : "bytes"));
    if (call.name != "mesh_status")
        return handle_command(app, call);
    char const* port = std::getenv("VELMORA_PROBE_PORT");
    char const* mode = std::getenv("VELMORA_PROBE_MODE");
    call.reply.success(write_json(Json { { "port", port ? std::atoi(port) : 0 }, { "mode", mode ? mode : "" } }));
    return true;
}

Result<AppContext> probe_context(AssetTable table)
{
    auto context = create_app_context(table);
    if (context)
        context.value().mock_capture_devices = true;
    return context;
}

Result<AppContext> failing_context(AssetTable) { return make_error("invalid semantic version \"0.2\""); }

} // namespace

int main()
{
    if (char const* path = std::getenv("VELMORA_PROBE_LOG")) {
        static std::FILE* file = std::fopen(path, "a");
        set_log_sink([](LogRecord const& record) {
            if (!file)
                return;
            std::string line(record.message);
            for (auto& c : line) {
                if (c == '\n')
                    c = ' ';
            }
            std::fprintf(file, "%s\n", line.c_str());
            std::fflush(file);
        });
    }
    StartupCallbacks callbacks = desktop_callbacks();
    callbacks.setup_hook = report_setup;
    callbacks.command_handler = probe_command;
    callbacks.second_instance_handler = report_second_instance;
    char const* context = std::getenv("VELMORA_PROBE_CONTEXT");
    bool fail = context && std::string(context) == "fail";
    run_app_with(embedded_asset_table, fail ? failing_context : probe_context, callbacks);
    return 0;
}
