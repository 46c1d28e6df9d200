#pragma once

// The four plain functions start-up installs into the shell: the command handler (the dispatcher
// over one call's host inputs), the setup hook (hotkeys, tray, island placement), the window
// behaviour and the file hand-over. The shell calls each on the loop thread.

#include "platform/app.h"

namespace velmora {

bool handle_command(App& app, CommandCall& call);
Result<void> handle_app_setup(App& app);
void handle_window_event(App& app, Window& window, WindowEvent const& event);
void handle_second_instance(App& app, std::vector<std::string> arguments, std::string working_directory);

} // namespace velmora
