#pragma once

#include "platform/app.h"
#include "startup/context_thread.h"

namespace velmora {

// The program's entry after the runtime's own start-up: runs run_app and nothing else. Exit code 0
// when it returns; every fatal start-up path ends the process itself with code 101.
int app_main();

void run_app();

// The callbacks start-up installs; run_app uses the desktop's own.
struct StartupCallbacks {
    CommandHandler command_handler;
    SetupHook setup_hook;
    WindowEventHandler window_event_handler;
    SecondInstanceHandler second_instance_handler;
};

StartupCallbacks desktop_callbacks();

// run_app's steps with their inputs named, so a test program can run the real start-up over its
// own assets, context builder and callbacks.
void run_app_with(AssetTable (*assets)(), ContextBuilder build_context, StartupCallbacks callbacks);

} // namespace velmora
