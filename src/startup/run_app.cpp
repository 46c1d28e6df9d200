#include "startup/run_app.h"

#include "desktop/desktop_state.h"
#include "desktop/pending_file.h"
#include "desktop/policy_state.h"
#include "desktop/startup_callbacks.h"
#include "platform/builder.h"
#include "platform/process_arguments.h"
#include "startup/embedded_assets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velmora {

StartupCallbacks desktop_callbacks()
{
    return { handle_command, handle_app_setup, handle_window_event, handle_second_instance };
}

void run_app_with(AssetTable (*assets)(), ContextBuilder build_context, StartupCallbacks callbacks)
{
    Builder builder;
    builder.single_instance(callbacks.second_instance_handler);
    builder.autostart({});

    if (!builder.manage<PolicyState>())
        exit_on_fatal_error(state_already_managed_text(PolicyState::type_name));

    // Kept until the loop has returned: the pending file was parsed from it. The folder as the system
    // has it (not read as text), so a relative path finds what the system would find.
    std::vector<std::string> arguments = process_arguments();
    std::error_code no_folder;
    std::string own_folder = std::filesystem::current_path(no_folder).string();
    if (!builder.manage<PendingFile>(parse_pending_file(arguments, own_folder)))
        exit_on_fatal_error(state_already_managed_text(PendingFile::type_name));

    if (!builder.manage<DesktopState>())
        exit_on_fatal_error(state_already_managed_text(DesktopState::type_name));

    builder.setup(callbacks.setup_hook)
        .command_handler(callbacks.command_handler)
        .add_window_event_listener(callbacks.window_event_handler);

    AssetTable table = assets();

    auto built = build_context_on_thread(table, build_context);
    if (!built)
        exit_on_fatal_error(built.error().text);
    auto context = std::move(built).value();
    if (!context)
        exit_on_fatal_error("failed to create the generated application context: " + context.error().text);

    auto run = builder.run(std::move(context).value());
    if (!run)
        exit_on_fatal_error("error while running application: " + run.error().text);
}

void run_app()
{
    run_app_with(
        embedded_asset_table, [](AssetTable table) { return create_app_context(table); }, desktop_callbacks());
}

int app_main()
{
    run_app();
    // The loop has ended: the program is done. Ending here, rather than unwinding every service,
    // keeps a mesh sequence or a download in flight from holding the exit up.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace velmora
